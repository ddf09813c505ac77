#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace quorvane {

// Addresses that one thread appends while another reads those published so far, without a lock:
// they are kept in blocks that never move, and a count publishes each addition. Holds at most the
// capacity it was made with.
class PublishedAddresses
{
public:
    explicit PublishedAddresses(std::size_t capacity) { m_blocks.reserve(capacity / kBlock + 1); }

    // On the writer's thread: false, and nothing kept, when the capacity is reached.
    bool Push(std::string address)
    {
        if (m_size % kBlock == 0) {
            if (m_blocks.size() == m_blocks.capacity()) {
                return false;
            }
            // Within the capacity reserved, so that a reader's view of earlier blocks never moves.
            m_blocks.push_back(std::make_unique<std::string[]>(kBlock));
        }
        m_blocks.back()[m_size % kBlock] = std::move(address);
        ++m_size;
        m_count.store(m_size, std::memory_order_release);
        return true;
    }

    // On any thread: the addresses published so far, each of which stays where it is.
    [[nodiscard]] std::size_t Count() const { return m_count.load(std::memory_order_acquire); }
    [[nodiscard]] const std::string& At(std::size_t index) const
    {
        return m_blocks[index / kBlock][index % kBlock];
    }

private:
    static constexpr std::size_t kBlock = 4096;

    std::vector<std::unique_ptr<std::string[]>> m_blocks;
    // The writer's own count, and the one it has published.
    std::size_t m_size = 0;
    std::atomic<std::size_t> m_count{0};
};

} // namespace quorvane
