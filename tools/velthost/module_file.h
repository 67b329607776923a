// The module operand as a file: the path the loader is given, and whether the file can be a
// module at all before anything loads it.
#ifndef VELTHOST_MODULE_FILE_H
#define VELTHOST_MODULE_FILE_H

#include <string>

// The module argument as a file path: on POSIX a bare file name would otherwise be looked
// up along the library search path instead of in the current directory.
std::string ModuleFilePath(const std::string& argument);

// Why the path cannot be a module before anything loads it (a folder, a FIFO that would
// block the loader, a device file); empty for a regular file or one that does not exist,
// which the loader reports itself.
std::string NotAModuleFile(const std::string& path);

#endif // VELTHOST_MODULE_FILE_H
