#pragma once

#include <memory>
#include <vector>
#include <zlib.h>

struct libdeflate_compressor;
struct libdeflate_decompressor;
struct isal_zstream;

// One block of a file as the archive stores it: a complete zlib stream of at
// most kBlockSize bytes, or the bytes as they are when the stream does not
// fit. Each block is an independent stream, so blocks can be compressed and
// inflated in any order.
//
// The streams are standard zlib streams (RFC 1950), so any zlib reads them.
// The fastest level comes from ISA-L (igzip level 1: about twice
// libdeflate's speed on text and three times on incompressible data, a few
// per cent larger), the default and maximum levels from libdeflate (faster
// and smaller than zlib's), the stored streams of level 0 from zlib itself,
// byte for byte what earlier archives held. libdeflate inflates (about 2x
// zlib).
namespace velkora::backup {

// Blocks handed to a worker thread as one job (512 KiB of data): enough work
// that the hand-over costs next to nothing, few enough that a run keeps a
// few megabytes in flight.
inline constexpr int kBatchBlocks = 32;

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

    Result compressWithIsal(const char* in, int count, char* out, int& outLength);

    std::unique_ptr<isal_zstream> m_isal;
    std::vector<unsigned char> m_isalLevelBuffer;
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
