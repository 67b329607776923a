// The texts of the result codes, as the device hands them to the host. One fixed table,
// ordered by code, shared by every device; it lives in error_texts.cpp alone.
#ifndef VELT_ERROR_TEXTS_H
#define VELT_ERROR_TEXTS_H

// Looks codes up in the fixed table; every device holds one.
class ErrorTextTable {
public:
    // The text of that code, or null when the code has none.
    const char* Find(int code) const noexcept;
};

#endif // VELT_ERROR_TEXTS_H
