// Fuzz target for the status file's text: the template expansion and the file name. An input is a
// buffer size byte, then the template, then the four header values, each ended by a zero byte.
// Every expansion must stay inside its buffer (a sentinel byte follows it), end in a zero, and
// report a cut exactly when the whole expansion does not fit; no accepted file name leaves the
// Windows directory.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "shell/status.h"

namespace {

// The next zero-ended piece of the input (the rest when no zero is left).
std::string Piece(const uint8_t *&data, const uint8_t *end) {
    const uint8_t *zero = static_cast<const uint8_t *>(memchr(data, 0, static_cast<size_t>(end - data)));
    const uint8_t *stop = zero ? zero : end;
    std::string piece(reinterpret_cast<const char *>(data), static_cast<size_t>(stop - data));
    data = zero ? zero + 1 : end;
    return piece;
}

size_t Expand(const std::string &text, const StatusValues &values, size_t size, bool *whole) {
    std::vector<char> buffer(size + 1, '\xbd');
    *whole = ExpandStatusTemplate(text.c_str(), values, buffer.data(), size);
    if (buffer[size] != '\xbd') abort();  // wrote past the buffer
    size_t length = strnlen(buffer.data(), size);
    if (length == size) abort();  // not terminated inside the buffer
    return length;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0) return 0;
    const uint8_t *end = data + size;
    size_t bufferSize = data[0] == 0 ? 16384 : data[0];
    data++;
    std::string text = Piece(data, end);
    std::string fields[4];
    for (std::string &field : fields) field = Piece(data, end).substr(0, 127);  // the log's limit
    StatusValues values{fields[0].c_str(), fields[1].c_str(), fields[2].c_str(), fields[3].c_str(),
                        (size & 1) != 0,   "07/17/97 2:05",    (size & 2) != 0};

    bool whole = false;
    size_t length = Expand(text, values, bufferSize, &whole);
    bool fullWhole = false;
    size_t fullLength = Expand(text, values, 1 << 20, &fullWhole);
    if (!fullWhole) abort();  // 127-byte values cannot outgrow a megabyte from a short input
    if (whole != (fullLength < bufferSize)) abort();  // a cut reported exactly when it did not fit
    if (whole && length != fullLength) abort();
    if (!whole && length >= bufferSize) abort();

    char path[256];
    if (StatusFilePath(path, sizeof path, "C:\\WINDOWS", fields[0].c_str())) {
        std::string name(path + strlen("C:\\WINDOWS\\"));
        if (name.find(':') != std::string::npos || name.find("..\\") == 0 || name.find("\\..\\") != std::string::npos ||
            name == ".." || (name.size() >= 3 && name.compare(name.size() - 3, 3, "\\..") == 0))
            abort();  // a name that leads out of the Windows directory was accepted
        if (name.find_first_of("\\/") != std::string::npos) abort();  // only a plain file name is accepted
    }
    return 0;
}
