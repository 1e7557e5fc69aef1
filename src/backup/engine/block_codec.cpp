#include "backup/engine/block_codec.h"

#include "backup/engine/archive_format.h"

namespace velkora::backup {

BlockDeflater::BlockDeflater(int level) {
    // One stream per worker, reset before every block: a reset stream makes
    // exactly the bytes of a freshly initialised one.
    m_ready = deflateInit2(&m_stream, level, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
}

BlockDeflater::~BlockDeflater() {
    if (m_ready)
        deflateEnd(&m_stream);
}

BlockDeflater::Result BlockDeflater::compress(const char* in, int count, char* out,
                                              int& outLength) {
    outLength = 0;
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
    if (rc == Z_OK || rc == Z_BUF_ERROR)
        return Result::Raw;
    return Result::Failed;
}

BlockInflater::BlockInflater() {
    m_ready = inflateInit2(&m_stream, 15) == Z_OK;
}

BlockInflater::~BlockInflater() {
    if (m_ready)
        inflateEnd(&m_stream);
}

bool BlockInflater::inflate(const char* in, int length, char* out, int& outLength) {
    outLength = 0;
    if (!m_ready || length <= 0 || length > kBlockSize || inflateReset(&m_stream) != Z_OK)
        return false;
    m_stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in));
    m_stream.avail_in = static_cast<uInt>(length);
    m_stream.next_out = reinterpret_cast<Bytef*>(out);
    m_stream.avail_out = kBlockSize;
    const int rc = ::inflate(&m_stream, Z_FINISH);
    if (rc != Z_STREAM_END || m_stream.avail_in != 0)
        return false;
    outLength = kBlockSize - static_cast<int>(m_stream.avail_out);
    return true;
}

} // namespace velkora::backup
