// The name and the two description texts of the one device this module offers.
// CreateDevice matches the same name that the catalogue lists.
#ifndef VELT_DEVICE_NAMES_H
#define VELT_DEVICE_NAMES_H

// The name the catalogue lists, CreateDevice accepts, GetName answers and "Name" holds.
constexpr const char* LumvexDeviceName = "HolbrinNI6501";
// Two texts that differ on purpose: the catalogue shows the first before a device exists
// (GetDeviceDescription); the device's read-only "Description" property holds the second.
constexpr const char* LumvexCatalogueDescription = "Holbrin NI output port";
constexpr const char* LumvexPropertyDescription = "Holbrin NI port driver";

#endif // VELT_DEVICE_NAMES_H
