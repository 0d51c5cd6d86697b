// The page-text helper's output as the program reads it: whatever the bytes and however they are split,
// every frame names a page of the book, a stream that went wrong gives nothing more, and the frames are
// the same as when the whole output arrives at once.
#include "reader/PageTextFrames.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

struct Read
{
    std::vector<enarvi::PageTextFrameReader::Frame> frames;
    bool failed = false;
};

Read readAll(int pageCount, const QByteArray &stream, qsizetype piece)
{
    enarvi::PageTextFrameReader reader(pageCount);
    Read read;
    for (qsizetype at = 0; at < stream.size(); at += piece) {
        const bool failedBefore = reader.failed();
        reader.append(stream.mid(at, piece));
        while (auto frame = reader.next()) {
            if (failedBefore || frame->page < 0 || frame->page >= pageCount) {
                std::abort();
            }
            read.frames.push_back(std::move(*frame));
        }
    }
    read.failed = reader.failed();
    return read;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2) {
        return 0;
    }
    const int pageCount = 1 + data[0] % 40;
    const qsizetype piece = 1 + data[1] % 23;
    const QByteArray stream(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));
    const Read whole = readAll(pageCount, stream, stream.size() + 1);
    const Read pieces = readAll(pageCount, stream, piece);
    if (whole.failed != pieces.failed || whole.frames.size() != pieces.frames.size()) {
        std::abort();
    }
    for (size_t i = 0; i < whole.frames.size(); ++i) {
        if (whole.frames[i].page != pieces.frames[i].page || whole.frames[i].text != pieces.frames[i].text) {
            std::abort();
        }
    }
    return 0;
}
