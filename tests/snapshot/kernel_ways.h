// The kernels and file systems vadrun-snapshot meets on users' machines,
// made on this one by the preloaded file_faults, and the one line each
// failure gives.
#pragma once

#include "case_name.h"
#include "preload.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#ifndef FILE_FAULTS
#error "FILE_FAULTS names the preloaded library that refuses the calls"
#endif

struct KernelWay {
    const char* name;
    const char* fault;  // the shim's NAME=value; nullptr: this machine as it is
    bool tmpfile;       // O_TMPFILE works
};

inline void PrintTo(const KernelWay& way, std::ostream* out) { *out << way.name; }

// Debian 12's kernel refuses the AT_EMPTY_PATH link to users without
// CAP_DAC_READ_SEARCH; file systems and old kernels refuse O_TMPFILE with
// any of three errors.
inline const KernelWay kernelWays[] = {
    {"thisKernel", nullptr, true},
    {"emptyPathLinkRefused", "VADRUN_FAULT_EMPTY_PATH_LINK=1", true},
    {"noTmpfileEOPNOTSUPP", "VADRUN_FAULT_TMPFILE=EOPNOTSUPP", false},
    {"noTmpfileEISDIR", "VADRUN_FAULT_TMPFILE=EISDIR", false},
    {"noTmpfileEINVAL", "VADRUN_FAULT_TMPFILE=EINVAL", false},
};

// The tool's environment on that kernel, with more libraries preloaded and
// more NAME=value assignments. Mesa's shader cache is off, so that the
// faults hit only the tool's own files.
inline std::vector<std::string> environmentOn(const KernelWay& way, const std::vector<std::string>& libraries = {},
                                              const std::vector<std::string>& more = {})
{
    std::vector<std::string> environment = more;
    std::vector<std::string> preloaded = libraries;
    if (way.fault != nullptr) {
        environment.emplace_back(way.fault);
        if (std::find(preloaded.begin(), preloaded.end(), FILE_FAULTS) == preloaded.end()) {
            preloaded.insert(preloaded.begin(), FILE_FAULTS);
        }
    }
    if (preloaded.empty()) {
        return environment;
    }
    environment = preloading(preloaded, environment);
    environment.emplace_back("MESA_SHADER_CACHE_DISABLE=true");
    return environment;
}

// The one line every failure gives.
inline testing::AssertionResult isOneMessage(const std::string& errors, const std::string& mentions)
{
    if (errors.rfind("vadrun-snapshot: ", 0) != 0 || errors.find('\n') != errors.size() - 1) {
        return testing::AssertionFailure() << "not one line after the tool's name: \"" << errors << '"';
    }
    if (errors.find(mentions) == std::string::npos) {
        return testing::AssertionFailure() << "\"" << errors << "\" does not mention \"" << mentions << '"';
    }
    return testing::AssertionSuccess();
}
