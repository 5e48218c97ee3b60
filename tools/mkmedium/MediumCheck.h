// mkmedium check: what the setup would cut, count wrongly or miss on a medium.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace mkmedium {

struct Finding {
  bool error = false;
  std::string text;
};

// caFile, when given, is the certificate authority that Setup.exe's signature is verified
// against (otherwise the system's).
std::vector<Finding> CheckMedium(const std::filesystem::path& medium,
                                 const std::filesystem::path& caFile = {});

// Prints the findings; the exit status is non-zero when one of them is an error.
int ReportFindings(const std::vector<Finding>& findings, std::ostream& out);

}  // namespace mkmedium
