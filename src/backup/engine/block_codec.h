#pragma once

#include "backup/engine/archive_format.h"

#include <cstddef>
#include <memory>
#include <zlib.h>

struct libdeflate_compressor;
struct libdeflate_decompressor;

// One block of a file as the archive stores it: a complete zlib stream of at
// most kBlockSize bytes, or the bytes as they are when the stream does not
// fit. Each block is an independent stream, so blocks can be compressed and
// inflated in any order.
//
// The streams are standard zlib streams (RFC 1950), so any zlib reads them.
// Levels 1..9 come from libdeflate (faster and smaller than zlib's, and
// the same bytes for the same block every time, so an archive does not
// depend on the thread count or on which thread took a block), the stored
// streams of level 0 from zlib itself, byte for byte what earlier archives
// held. libdeflate inflates (about 2x zlib).
namespace velkora::backup {

// Blocks handed to a worker thread as one job (512 KiB of data): enough work
// that the hand-over costs next to nothing, few enough that a run keeps a
// few megabytes in flight.
inline constexpr int kBatchBlocks = 32;

// Room for a batch of blocks, left uninitialised: every byte used is
// written first, and clearing 512 KiB per buffer only costs time.
class BatchBuffer {
public:
    BatchBuffer() : m_bytes(std::make_unique_for_overwrite<char[]>(kSize)) {}
    char* data() { return m_bytes.get(); }
    const char* data() const { return m_bytes.get(); }
    static constexpr std::size_t size() { return kSize; }

private:
    static constexpr std::size_t kSize = std::size_t(kBatchBlocks) * kBlockSize;
    std::unique_ptr<char[]> m_bytes;
};

class BlockDeflater {
public:
    // level: zlib level 0..9 or -1 (the library's default).
    explicit BlockDeflater(int level);
    ~BlockDeflater();
    BlockDeflater(const BlockDeflater&) = delete;
    BlockDeflater& operator=(const BlockDeflater&) = delete;

    enum class Result { Compressed, Raw, Failed };
    // Compresses count bytes (1..kBlockSize) in one call that finishes the
    // stream into out (kBlockSize bytes). Compressed: outLength is the stream
    // length. Raw: the stream did not fit; the block goes as it is.
    Result compress(const char* in, int count, char* out, int& outLength);

private:
    Result compressWithZlib(const char* in, int count, char* out, int& outLength);

    libdeflate_compressor* m_fast = nullptr;
    z_stream m_stream{};
    bool m_ready = false;
};

class BlockInflater {
public:
    BlockInflater();
    ~BlockInflater();
    BlockInflater(const BlockInflater&) = delete;
    BlockInflater& operator=(const BlockInflater&) = delete;

    // Inflates one complete zlib stream of exactly length bytes into out
    // (kBlockSize bytes). False when the stream is damaged, does not end
    // within its bytes, leaves bytes over, or would inflate past kBlockSize.
    bool inflate(const char* in, int length, char* out, int& outLength);

private:
    libdeflate_decompressor* m_fast = nullptr;
};

} // namespace velkora::backup
