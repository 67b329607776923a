/*
 * Turns the module argument into a path with a directory part where POSIX needs one, and words a
 * refusal when stat finds something there other than a regular file.
 */
#include "module_file.h"

#include "input.h"

#include <sys/stat.h>
#include <sys/types.h>

std::string ModuleFilePath(const std::string& argument)
{
    std::string path = argument;
#if !defined(_WIN32)
    if (path.find('/') == std::string::npos)
        path = "./" + path;
#endif
    return path;
}

std::string NotAModuleFile(const std::string& path)
{
#if defined(_WIN32)
    struct _stat64 status {};
    if (_stat64(path.c_str(), &status) != 0)
        return "";
    const bool regular = (status.st_mode & _S_IFMT) == _S_IFREG;
#else
    struct stat status {};
    // Any failure of stat, not just a missing file, gives the empty answer.
    if (stat(path.c_str(), &status) != 0)
        return "";
    const bool regular = S_ISREG(status.st_mode);
#endif
    if (regular)
        return "";
    return "'" + Printable(path) + "' is not a regular file, so no device module";
}
