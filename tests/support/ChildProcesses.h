#pragma once

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace velmo::test
{
// A process can end while its file is read: what was read, or nothing, and never an error.
inline std::string readProcFile (const std::string& path)
{
    std::string text;
    const int fd = ::open (path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return text;
    char buffer[512];
    for (ssize_t n; (n = ::read (fd, buffer, sizeof buffer)) > 0;)
        text.append (buffer, static_cast<size_t> (n));
    ::close (fd);
    return text;
}

// The processes this program started that still exist, running or not yet reaped.
inline std::vector<int> childProcesses()
{
    std::vector<int> children;
    const auto self = ::getpid();
    auto* proc = ::opendir ("/proc");
    if (proc == nullptr)
        return children;
    while (const auto* entry = ::readdir (proc))
    {
        const std::string name = entry->d_name;
        if (name.empty() || ! std::all_of (name.begin(), name.end(), [] (char c) { return c >= '0' && c <= '9'; }))
            continue;

        const auto stat = readProcFile ("/proc/" + name + "/stat");
        // "pid (name) state ppid ...": the name may hold spaces and parentheses.
        const auto nameEnd = stat.rfind (')');
        if (nameEnd == std::string::npos)
            continue;
        std::istringstream fields (stat.substr (nameEnd + 1));
        std::string state;
        int parent = 0;
        if (fields >> state >> parent && parent == self)
            children.push_back (std::stoi (name));
    }
    ::closedir (proc);
    std::sort (children.begin(), children.end());
    return children;
}
}
