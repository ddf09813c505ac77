#include "cli/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quorvane::cli {

namespace {

// Owns a file descriptor; closing is checked by hand where it matters.
class FileDescriptor
{
public:
    explicit FileDescriptor(int descriptor)
        : m_descriptor(descriptor)
    {}
    ~FileDescriptor()
    {
        if (m_descriptor >= 0) {
            ::close(m_descriptor);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    [[nodiscard]] int Get() const { return m_descriptor; }
    // Closes now, telling whether the last writes reached the file.
    [[nodiscard]] bool Close()
    {
        const int descriptor = m_descriptor;
        m_descriptor = -1;
        return ::close(descriptor) == 0;
    }

private:
    int m_descriptor;
};

// Removes the temporary file unless it was renamed into place.
class TemporaryName
{
public:
    explicit TemporaryName(std::string path)
        : m_path(std::move(path))
    {}
    ~TemporaryName()
    {
        if (!m_kept) {
            ::unlink(m_path.c_str());
        }
    }
    TemporaryName(const TemporaryName&) = delete;
    TemporaryName& operator=(const TemporaryName&) = delete;

    [[nodiscard]] const std::string& Path() const { return m_path; }
    void Keep() { m_kept = true; }

private:
    std::string m_path;
    bool m_kept = false;
};

bool WriteAll(int descriptor, std::string_view content)
{
    while (!content.empty()) {
        const ssize_t written = ::write(descriptor, content.data(), content.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        content.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// The mode a file created afresh gets. The old file's mode is not kept: a report that replaced an
// executable must not be run as one, and a set-user-ID bit must never carry over to it.
mode_t NewFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

bool ReplaceFile(const std::string& path, std::string_view content, std::string& error)
{
    // The temporary file lives in the same folder, so that the rename never crosses file systems
    // and replaces the old file in one step.
    const std::filesystem::path target(path);
    const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
    std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    FileDescriptor file(::mkstemp(name.data()));
    if (file.Get() < 0) {
        error = std::strerror(errno);
        return false;
    }
    TemporaryName temporary(name.data());
    // mkstemp makes the file private; a report is as readable as any file the user creates.
    const bool written =
        ::fchmod(file.Get(), NewFileMode()) == 0 && WriteAll(file.Get(), content) && ::fsync(file.Get()) == 0;
    const int writeError = errno;
    if (!file.Close() || !written) {
        error = std::strerror(written ? errno : writeError);
        return false;
    }
    if (::rename(temporary.Path().c_str(), path.c_str()) != 0) {
        error = std::strerror(errno);
        return false;
    }
    temporary.Keep();
    return true;
}

} // namespace quorvane::cli
