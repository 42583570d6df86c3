// The client's setting of the local-server address, through which the
// object model routes its changing commands (command_routing.h). The
// start-up calls it with "host:port" when the client runs with xclient.
#pragma once

#include <cstddef>
#include <string_view>

// The longest address taken: the address field of the router holds 99
// characters and its terminator.
inline constexpr std::size_t kMaxCommandServerAddress = 99;

// Sets the address (an empty text clears it): 0. A longer text is refused
// with "SetCommandServer: address longer than 99 characters: <text>" at
// level 8 and the previous address stays: -1. A silent refusal would let the
// changing commands run in this process while the user meant the server.
int SetCommandServer(std::string_view text);
