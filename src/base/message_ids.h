// One name per built-in message, made from the message table itself (base/messages.def).
#pragma once

enum : int {
#define MESSAGE(name, id, text) name = id,
#include "base/messages.def"
#undef MESSAGE
};
