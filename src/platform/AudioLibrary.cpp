#include "platform/AudioLibrary.h"

#include <utility>

namespace moonbrew
{

void AudioLibrary::Register(std::string name, float lengthSeconds, Synthesiser synthesise)
{
    entries.insert_or_assign(std::move(name), Entry{lengthSeconds, std::move(synthesise), std::nullopt,
                                                    std::make_shared<std::once_flag>()});
}

bool AudioLibrary::Has(std::string_view name) const
{
    return entries.find(name) != entries.end();
}

AudioClip AudioLibrary::Clip(std::string_view name) const
{
    const auto found = entries.find(name);
    if (found == entries.end())
    {
        return {};
    }
    return AudioClip{found->first, found->second.length};
}

const ClipData& AudioLibrary::Samples(std::string_view name)
{
    const auto found = entries.find(name);
    if (found == entries.end())
    {
        return empty;
    }
    Entry& entry = found->second;
    std::call_once(*entry.made,
                   [&entry] { entry.samples = entry.synthesise ? entry.synthesise() : ClipData{}; });
    return *entry.samples;
}

AudioLibrary::~AudioLibrary()
{
    if (preparer.joinable())
        preparer.join();
}

void AudioLibrary::PrepareInBackground()
{
    if (preparer.joinable())
        return;
    preparer = std::thread(
        [this]
        {
            for (auto& [name, entry] : entries)
                Samples(name);
        });
}

std::vector<std::string> AudioLibrary::Names() const
{
    std::vector<std::string> names;
    names.reserve(entries.size());
    for (const auto& [name, entry] : entries)
    {
        names.push_back(name);
    }
    return names;
}

} // namespace moonbrew
