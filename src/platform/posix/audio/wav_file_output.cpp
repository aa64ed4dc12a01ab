#include "platform/posix/audio/wav_file_output.h"

#include "platform/posix/audio/pcm16.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>

namespace doz::platform::posix::audio {
namespace {

constexpr std::uint16_t kChannels = 2;
constexpr std::uint16_t kBytesPerFrame = 4;
constexpr std::size_t kHeaderBytes = 44;

void PutU32(std::uint8_t* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = std::uint8_t(value >> (8 * i));
}
void PutU16(std::uint8_t* at, std::uint16_t value) {
    at[0] = std::uint8_t(value);
    at[1] = std::uint8_t(value >> 8);
}

std::array<std::uint8_t, kHeaderBytes> Header(std::uint32_t sampleRate, std::uint32_t dataBytes) {
    std::array<std::uint8_t, kHeaderBytes> header{};
    std::copy_n("RIFF", 4, header.begin());
    PutU32(&header[4], 36 + dataBytes);
    std::copy_n("WAVEfmt ", 8, header.begin() + 8);
    PutU32(&header[16], 16);
    PutU16(&header[20], 1);  // PCM
    PutU16(&header[22], kChannels);
    PutU32(&header[24], sampleRate);
    PutU32(&header[28], sampleRate * kBytesPerFrame);
    PutU16(&header[32], kBytesPerFrame);
    PutU16(&header[34], 16);
    std::copy_n("data", 4, header.begin() + 36);
    PutU32(&header[40], dataBytes);
    return header;
}

bool WriteAll(int fd, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes += written;
        size -= std::size_t(written);
    }
    return true;
}

bool PutAt(int fd, const void* data, std::size_t size, off_t offset) {
    return ::pwrite(fd, data, size, offset) == ssize_t(size);
}

}  // namespace

std::unique_ptr<WavFileOutput> WavFileOutput::Create(const std::string& path,
                                                     std::uint32_t sampleRate, bool render) {
    if (path.empty() || sampleRate == 0) return nullptr;
    // The final name may be missing, a regular file or a link (replaced, its
    // target left alone); anything else (a folder, a FIFO, a device) is refused.
    struct stat existing {};
    if (::lstat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode) &&
        !S_ISLNK(existing.st_mode)) {
        return nullptr;
    }
    std::string temp = path + ".tmp-XXXXXX";
    UniqueFd file(::mkstemp(temp.data()));
    if (!file.Valid()) return nullptr;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(file.Get(), 0666 & ~mask);
    const auto header = Header(sampleRate, 0);
    if (!WriteAll(file.Get(), header.data(), header.size())) {
        ::unlink(temp.c_str());
        return nullptr;
    }
    std::unique_ptr<WavFileOutput> output(
        new WavFileOutput(path, std::move(temp), std::move(file), sampleRate));
    if (render) output->StartRendering();
    return output;
}

WavFileOutput::WavFileOutput(std::string path, std::string tempPath, UniqueFd file,
                             std::uint32_t sampleRate)
    : RenderedOutput(sampleRate),
      path_(std::move(path)),
      tempPath_(std::move(tempPath)),
      file_(std::move(file)) {}

WavFileOutput::~WavFileOutput() { Finish(); }

void WavFileOutput::Consume(std::span<const float> samples) {
    if (failed_) return;
    const std::uint64_t bytes = samples.size() * 2;
    if (dataBytes_ + bytes > kMaxDataBytes) {
        failed_ = true;  // the RIFF sizes could not describe more
        return;
    }
    pcm_.resize(samples.size());
    std::transform(samples.begin(), samples.end(), pcm_.begin(), ToPcm16);
    if (!WriteAll(file_.Get(), pcm_.data(), pcm_.size() * sizeof(std::int16_t))) {
        failed_ = true;
        return;
    }
    dataBytes_ += bytes;
}

bool WavFileOutput::Complete() {
    if (failed_) return false;
    const auto header = Header(SampleRate(), std::uint32_t(dataBytes_));
    if (!PutAt(file_.Get(), header.data(), header.size(), 0)) return false;
    if (::fsync(file_.Get()) != 0) return false;
    if (file_.Reset() != 0) return false;
    return ::rename(tempPath_.c_str(), path_.c_str()) == 0;
}

bool WavFileOutput::Finish() {
    StopRendering();
    std::lock_guard lock(finishMutex_);
    if (finished_) return finishResult_;
    finished_ = true;
    finishResult_ = Complete();
    if (!finishResult_) {
        file_.Reset();
        ::unlink(tempPath_.c_str());
    }
    return finishResult_;
}

void WavFileOutput::Abandon() {
    StopRendering();
    std::lock_guard lock(finishMutex_);
    if (finished_) return;
    finished_ = true;
    file_.Reset();
    ::unlink(tempPath_.c_str());
}

}  // namespace doz::platform::posix::audio
