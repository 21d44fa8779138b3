// WritePng: the encoded picture through the atomic file writer; the sequence writer's threads.
#include "files/png_file.h"

#include <chrono>
#include <system_error>

#include "files/atomic_file.h"

namespace nimbrel {

bool WritePng(const std::string& path, const CImage& image, PngChannels channels, std::string* error,
              PngCompression compression)
{
    std::string bytes;
    if (!EncodePng(image, channels, bytes, error, compression)) return false;
    return WriteWholeFile(path, bytes, error);
}

CPngSequenceWriter::CPngSequenceWriter(size_t pictures, unsigned threads, PngCompression compression)
    : compression_(compression), maxSpares_(threads + 1), results_(pictures)
{
    for (unsigned i = 0; i < threads; ++i) {
        try {
            threads_.emplace_back([this] { Run(); });
        } catch (const std::system_error&) {
            break;
        }
    }
}

CImage CPngSequenceWriter::Spare()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (spares_.empty()) return CImage();
    CImage image = std::move(spares_.back());
    spares_.pop_back();
    return image;
}

double CPngSequenceWriter::Write(size_t index, std::string path, CImage image)
{
    if (threads_.empty()) {
        Store(index, path, image);
        std::lock_guard<std::mutex> lock(mutex_);
        if (spares_.size() < maxSpares_) spares_.push_back(std::move(image));
        return 0.0;
    }
    const auto start = std::chrono::steady_clock::now();
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return queue_.size() < threads_.size(); });
    const std::chrono::duration<double> waited = std::chrono::steady_clock::now() - start;
    queue_.push_back({index, std::move(path), std::move(image)});
    wake_.notify_one();
    return waited.count();
}

const std::vector<std::pair<std::string, std::string>>& CPngSequenceWriter::Finish()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
    threads_.clear();
    return results_;
}

void CPngSequenceWriter::Run()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return !queue_.empty() || stopping_; });
        if (queue_.empty()) return;
        Picture picture = std::move(queue_.front());
        queue_.pop_front();
        idle_.notify_all();
        lock.unlock();
        Store(picture.index, picture.path, picture.image);
        lock.lock();
        if (spares_.size() < maxSpares_) spares_.push_back(std::move(picture.image));
    }
}

void CPngSequenceWriter::Store(size_t index, const std::string& path, const CImage& image)
{
    std::string error;
    if (index >= results_.size()) return;
    const bool ok = WritePng(path, image, PngChannels::kRgb, &error, compression_);
    results_[index] = {path, ok ? std::string() : (error.empty() ? std::string("write failed") : error)};
}

}  // namespace nimbrel
