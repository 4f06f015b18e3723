// Texts between the program and the Windows API. The program's texts are
// code page 437 bytes, the board's character set (file names in board files,
// the command line); the API's are UTF-16. Converting with code page 437
// itself, not the host's ANSI or OEM code page, keeps every byte the same
// character on every Windows.
#pragma once

#include <string>
#include <string_view>

namespace visitlog {

std::wstring HostTextToWide(std::string_view text);
// Characters code page 437 has no byte for become "?".
std::string WideToHostText(std::wstring_view text);
// Texts for people, which the program makes in UTF-8 (messages, the
// viewer's pages), as the API's UTF-16.
std::wstring Utf8ToWide(std::string_view text);

}  // namespace visitlog
