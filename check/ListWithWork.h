#pragma once

#include "check/BackgroundWork.h"
#include "http/ProbeEngine.h"

#include <string>
#include <vector>

namespace quorvane {

// A fixed list of addresses to probe, whose results are worked on off the engine's thread: the
// engine takes in the work's finishes between rounds and ends only once they have all run.
class ListWithWork final : public ProbeSource
{
public:
    ListWithWork(const std::vector<std::string>& addresses, BackgroundWork& work)
        : m_addresses(addresses)
        , m_work(work)
    {}

    [[nodiscard]] std::size_t Count() const override { return m_addresses.size(); }
    [[nodiscard]] std::string_view At(std::size_t index) const override { return m_addresses[index]; }
    void Attach(std::function<void()> wake) override { m_work.SetWake(std::move(wake)); }
    void Refresh() override { m_work.RunFinished(); }
    [[nodiscard]] bool Growing() const override { return m_work.Busy(); }

private:
    const std::vector<std::string>& m_addresses;
    BackgroundWork& m_work;
};

} // namespace quorvane
