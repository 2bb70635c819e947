#pragma once

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <dirent.h>
#include <unistd.h>

namespace velmo::test
{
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

        std::ifstream statFile ("/proc/" + name + "/stat");
        const std::string stat ((std::istreambuf_iterator<char> (statFile)), std::istreambuf_iterator<char>());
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
