// The checks on a folder the user typed or picked in the folder browser: whether its text can
// name a folder, whether it exists as a folder, and its creation level by level. Plain text and
// file-system logic on the platform (Os().Files()); the messages go through the application's
// message box.
#pragma once

#include <string>
#include <string_view>

namespace setup {

// MakeFolderPath's results.
constexpr int FolderOk = 0;
constexpr int FolderInvalid = 1;
constexpr int FolderCannotCreate = 2;

// ValidateFolder's answer when the user declined to create a missing folder.
constexpr int FolderDeclined = -1;

// One component of a folder path: not empty, no tab, blank or dot at either end, none of
// the characters " * / : < > ? \ |. Bytes with the high bit set (double-byte characters) and
// other control characters are allowed.
bool IsValidFolderName(std::string_view component);

// Checks "X:\component\component..." (at most 259 characters are looked at) and, unless
// checkOnly, creates each missing level in turn. A drive root is valid; created, it must
// exist. Levels made before a later level failed stay.
int MakeFolderPath(std::string_view text, bool checkOnly);

// The check the folder browser's OK runs: FolderOk (0) to accept; otherwise the user was told
// why (FolderInvalid, FolderCannotCreate) or declined the creation (FolderDeclined, -1),
// and the dialog stays. A missing folder is created when the user agrees; an existing entry
// that is a file, not a folder, cannot hold the installation and counts as one that cannot
// be created.
int ValidateFolder(std::string_view text);

}  // namespace setup
