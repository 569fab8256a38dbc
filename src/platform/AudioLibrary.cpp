/*
 * Keeps each clip's length, kind and synthesiser under its name and answers lookups from that map.
 * Samples stores what Make returns in the clip's entry, while Make leaves the map untouched.
 */
#include "platform/AudioLibrary.h"

#include <utility>

namespace moonbrew
{

void AudioLibrary::Register(std::string name, float lengthSeconds, Synthesiser synthesise, ClipKind kind)
{
    // Replacing an entry also drops its cached samples, so the next Samples call uses the new
    // synthesiser.
    entries.insert_or_assign(std::move(name),
                             Entry{lengthSeconds, std::move(synthesise), kind, std::nullopt});
}

bool AudioLibrary::Has(std::string_view name) const
{
    return entries.find(name) != entries.end();
}

bool AudioLibrary::IsSong(std::string_view name) const
{
    const auto found = entries.find(name);
    return found != entries.end() && found->second.kind == ClipKind::Song;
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
        return empty;
    Entry& entry = found->second;
    // The result is cached even when it holds no samples, as for a clip without a synthesiser. The
    // returned reference points into the entry, so registering the name again changes what it
    // refers to.
    if (!entry.samples)
        entry.samples = Make(name);
    return *entry.samples;
}

ClipData AudioLibrary::Make(std::string_view name) const
{
    const auto found = entries.find(name);
    if (found == entries.end() || !found->second.synthesise)
        return {};
    return found->second.synthesise();
}

std::vector<std::string> AudioLibrary::Names() const
{
    std::vector<std::string> names;
    names.reserve(entries.size());
    // The map iterates in key order, which gives the sorted result.
    for (const auto& [name, entry] : entries)
    {
        names.push_back(name);
    }
    return names;
}

} // namespace moonbrew
