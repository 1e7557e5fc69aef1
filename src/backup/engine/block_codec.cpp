/*
 * Compresses and inflates single archive blocks. BlockDeflater holds a libdeflate compressor for
 * any nonzero level, and a zlib stream for level 0 or when that allocation fails; compress picks
 * whichever exists. BlockInflater always uses libdeflate and accepts a stream only when it uses up
 * exactly the bytes given.
 */
#include "backup/engine/block_codec.h"

#include "backup/engine/archive_format.h"

#include <libdeflate.h>

namespace velkora::backup {

namespace {
// libdeflate's scale matches zlib's for 1..9; zlib's default level is 6.
int libdeflateLevel(int zlibLevel) {
    // -1, zlib's default, becomes 6; levels 1..9 pass through unchanged.
    return zlibLevel < 0 ? 6 : zlibLevel;
}
} // namespace

BlockDeflater::BlockDeflater(int level) {
    // Level 0 never gets a libdeflate compressor, so its stored streams come from zlib; a failed
    // allocation also leaves m_fast null and falls to zlib.
    if (level != 0)
        m_fast = libdeflate_alloc_compressor(libdeflateLevel(level));
    if (!m_fast) {
        // One stream per worker, reset before every block: a reset stream
        // makes exactly the bytes of a freshly initialised one.
        m_ready = deflateInit2(&m_stream, level, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    }
}

BlockDeflater::~BlockDeflater() {
    libdeflate_free_compressor(m_fast);
    if (m_ready)
        deflateEnd(&m_stream);
}

BlockDeflater::Result BlockDeflater::compress(const char* in, int count, char* out,
                                              int& outLength) {
    outLength = 0;
    if (!m_fast)
        return compressWithZlib(in, count, out, outLength);
    const std::size_t written =
        libdeflate_zlib_compress(m_fast, in, static_cast<std::size_t>(count), out, kBlockSize);
    if (written == 0)
        return Result::Raw; // the stream does not fit in a block
    outLength = static_cast<int>(written);
    return Result::Compressed;
}

BlockDeflater::Result BlockDeflater::compressWithZlib(const char* in, int count, char* out,
                                                      int& outLength) {
    // m_ready is false when deflateInit2 failed in the constructor, so every block then reports
    // Failed.
    if (!m_ready || deflateReset(&m_stream) != Z_OK)
        return Result::Failed;
    m_stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in));
    m_stream.avail_in = static_cast<uInt>(count);
    m_stream.next_out = reinterpret_cast<Bytef*>(out);
    m_stream.avail_out = kBlockSize;
    const int rc = deflate(&m_stream, Z_FINISH);
    if (rc == Z_STREAM_END) {
        outLength = kBlockSize - static_cast<int>(m_stream.avail_out);
        return Result::Compressed;
    }
    // After Z_FINISH, Z_OK or Z_BUF_ERROR means the output space ran out before the stream ended,
    // so the block is kept raw rather than treated as an error.
    if (rc == Z_OK || rc == Z_BUF_ERROR)
        return Result::Raw;
    return Result::Failed;
}

BlockInflater::BlockInflater() : m_fast(libdeflate_alloc_decompressor()) {}

BlockInflater::~BlockInflater() {
    libdeflate_free_decompressor(m_fast);
}

bool BlockInflater::inflate(const char* in, int length, char* out, int& outLength) {
    outLength = 0;
    if (!m_fast || length <= 0 || length > kBlockSize)
        return false;
    std::size_t consumed = 0;
    std::size_t produced = 0;
    const libdeflate_result rc = libdeflate_zlib_decompress_ex(
        m_fast, in, static_cast<std::size_t>(length), out, kBlockSize, &consumed, &produced);
    // Requiring consumed to equal length rejects bytes left over after the end of the stream.
    if (rc != LIBDEFLATE_SUCCESS || consumed != static_cast<std::size_t>(length))
        return false;
    outLength = static_cast<int>(produced);
    return true;
}

} // namespace velkora::backup
