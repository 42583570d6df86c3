// The texts of the built-ins Crypt and DeCrypt: the scrambled form of a
// text stamped with the time, the date and the user who made it.
//
// The stamp ends with byte 1 after the user id, so the text comes back
// whole whoever reads it; a text without that mark is cut by the reader's
// own stamp length. The scrambler's key is the "crypt" key of the setting
// "ScramblerKeys". Neither text is ever reported.
#pragma once

#include <string>
#include <string_view>

std::string crypt_Encrypt(std::string_view text);
// "" when the scrambled text is shorter than its stamp.
std::string crypt_Decrypt(std::string_view scrambled);
