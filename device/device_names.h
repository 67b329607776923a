// The name and catalogue description of the one device this module offers.
// CreateDevice matches the same name that the catalogue lists.
#ifndef VELT_DEVICE_NAMES_H
#define VELT_DEVICE_NAMES_H

constexpr const char* LumvexDeviceName = "HolbrinNI6501";
constexpr const char* LumvexCatalogueDescription = "Holbrin NI output port";

#endif // VELT_DEVICE_NAMES_H
