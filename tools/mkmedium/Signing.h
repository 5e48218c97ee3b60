// mkmedium sign: the Authenticode signature of the medium's Setup.exe, made and checked with
// osslsigncode; and the part of mkmedium check that looks at it.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "MediumCheck.h"

namespace mkmedium {

// The environment variable that may hold the password of the private key.
inline constexpr char kKeyPasswordVariable[] = "MKMEDIUM_KEY_PASSWORD";

struct SignOptions {
  std::filesystem::path key;           // the private key (PEM or DER)
  std::filesystem::path certificate;   // the certificate, with the chain to give (PEM)
  std::filesystem::path passwordFile;  // empty: the password variable, or no password
  std::string timestampUrl;            // empty: no timestamp
};

// Signs the medium's Setup.exe into a new file, which replaces it only when signing
// succeeded. Returns the exit status.
int SignMedium(const std::filesystem::path& medium, const SignOptions& options, std::ostream& log);

// The findings about the medium's Setup.exe: unsigned (a warning), a signature that does not
// cover the whole file or that osslsigncode does not verify (errors). caFile, when given, is
// the trusted certificate authority for the verification; otherwise the system's are.
void CheckSignature(const std::filesystem::path& medium, const std::filesystem::path& caFile,
                    std::vector<Finding>& findings);

}  // namespace mkmedium
