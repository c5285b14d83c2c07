/*
 * Works out which HID collection each hidapi listing entry stands for by reading the hidraw node's
 * report descriptor from sysfs. ResolveCollections groups entries that share a devnode, reads and
 * parses the descriptor, and lets MatchCollections pair the listed usage pairs with the parsed
 * collections. Matched top-level entries get their input and feature report lengths, and entries
 * matching a nested collection are dropped. Entries whose descriptor could not be read or parsed
 * are kept unchanged.
 */
#include "platform/linux/HidrawCollections.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>

#include "platform/linux/SystemError.h"
#include "platform/linux/UniqueFd.h"

namespace trq::platform {
namespace {

bool SamePairs(std::span<const UsagePair> listed,
               const std::vector<device::CollectionUsage>& usages, bool topLevelOnly) {
    // Walks both sequences in step: every usage taken must equal the next listed pair, and both
    // must run out together.
    std::size_t next = 0;
    for (const device::CollectionUsage& usage : usages) {
        // With topLevelOnly, nested collections are skipped, for listings that show only top-level
        // ones.
        if (topLevelOnly && usage.nested) continue;
        if (next == listed.size() || listed[next].usagePage != usage.usagePage ||
            listed[next].usage != usage.usage) {
            return false;
        }
        ++next;
    }
    return next == listed.size();
}

// For a listing SamePairs accepted.
std::vector<CollectionMatch> MatchInOrder(const std::vector<device::CollectionUsage>& usages,
                                          bool topLevelOnly) {
    std::vector<CollectionMatch> matches;
    for (const device::CollectionUsage& usage : usages) {
        if (topLevelOnly && usage.nested) continue;
        // Each usage gives one match in listing order, carrying the index of its top-level
        // collection.
        matches.push_back(
            {usage.nested ? CollectionMatch::Kind::Nested : CollectionMatch::Kind::TopLevel,
             usage.topLevel});
    }
    return matches;
}

}  // namespace

std::optional<std::filesystem::path> ReportDescriptorPath(const std::filesystem::path& sysfsRoot,
                                                          std::string_view devnode) {
    // Only the last path component counts: "/dev/hidraw3" gives "hidraw3".
    const std::size_t slash = devnode.rfind('/');
    const std::string_view name =
        slash == std::string_view::npos ? devnode : devnode.substr(slash + 1);
    constexpr std::string_view kPrefix = "hidraw";
    // Rejects a bare "hidraw" and any name that does not start with it.
    if (name.size() <= kPrefix.size() || name.substr(0, kPrefix.size()) != kPrefix) {
        return std::nullopt;
    }
    const std::string_view number = name.substr(kPrefix.size());
    // The rest must be digits only, so "hidraw3" passes and "hidraw3x" does not.
    if (!std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    // For the sysfs root /sys and hidraw3, this gives
    // /sys/class/hidraw/hidraw3/device/report_descriptor.
    return sysfsRoot / "class" / "hidraw" / std::string(name) / "device" / "report_descriptor";
}

std::optional<std::vector<std::uint8_t>> ReadReportDescriptor(
    const std::filesystem::path& sysfsRoot, std::string_view devnode, std::string& error) {
    const std::optional<std::filesystem::path> path = ReportDescriptorPath(sysfsRoot, devnode);
    if (!path) {
        error = "no report descriptor for " + std::string(devnode) + ": not a hidraw node";
        return std::nullopt;
    }
    const UniqueFd file(::open(path->c_str(), O_RDONLY | O_CLOEXEC));
    if (!file) {
        error = SystemErrorText("cannot open " + path->string(), errno);
        return std::nullopt;
    }
    // One byte more than allowed tells a file that is too long.
    std::vector<std::uint8_t> bytes(kMaxDescriptorFileSize + 1);
    std::size_t filled = 0;
    // Reads until end of file or until the buffer is full; EINTR retries the read.
    while (filled < bytes.size()) {
        const ssize_t got = ::read(file.get(), bytes.data() + filled, bytes.size() - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            error = SystemErrorText("cannot read " + path->string(), errno);
            return std::nullopt;
        }
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    // filled exceeds the limit only when the extra byte was read, which means the file was too
    // long.
    if (filled > kMaxDescriptorFileSize) {
        error = path->string() + " is too long for a report descriptor";
        return std::nullopt;
    }
    bytes.resize(filled);
    return bytes;
}

std::vector<CollectionMatch> MatchCollections(std::span<const UsagePair> listed,
                                              const device::ParsedDescriptor& parsed) {
    // Tries an exact match of all collections first, then of top-level ones only. A descriptor
    // whose top-level A holds a nested B matches a listing of A, B on the first try, and a listing
    // of A alone on the second.
    if (SamePairs(listed, parsed.collectionUsages, false)) {
        return MatchInOrder(parsed.collectionUsages, false);
    }
    if (SamePairs(listed, parsed.collectionUsages, true)) {
        return MatchInOrder(parsed.collectionUsages, true);
    }
    // Otherwise, each listed pair takes the first unused top-level collection with the same usage
    // page and usage. A pair with no such collection keeps its default-constructed match.
    std::vector<CollectionMatch> matches(listed.size());
    std::vector<bool> taken(parsed.collections.size(), false);
    for (std::size_t i = 0; i < listed.size(); ++i) {
        for (std::size_t c = 0; c < parsed.collections.size(); ++c) {
            const device::TopLevelCollection& collection = parsed.collections[c];
            if (!taken[c] && collection.usagePage == listed[i].usagePage &&
                collection.usage == listed[i].usage) {
                taken[c] = true;
                matches[i] = {CollectionMatch::Kind::TopLevel, c};
                break;
            }
        }
    }
    return matches;
}

std::vector<device::HidDeviceInfo> ResolveCollections(std::vector<device::HidDeviceInfo> listed,
                                                      const std::filesystem::path& sysfsRoot,
                                                      std::string& problem) {
    std::vector<bool> nested(listed.size(), false);
    std::vector<bool> done(listed.size(), false);
    for (std::size_t first = 0; first < listed.size(); ++first) {
        if (done[first]) continue;
        // All collections of one interface share its devnode.
        std::vector<std::size_t> members;
        std::vector<UsagePair> usages;
        for (std::size_t i = first; i < listed.size(); ++i) {
            if (!done[i] && listed[i].path == listed[first].path) {
                done[i] = true;
                members.push_back(i);
                usages.push_back({listed[i].usagePage, listed[i].usage});
            }
        }

        std::string error;
        const std::optional<std::vector<std::uint8_t>> descriptor =
            ReadReportDescriptor(sysfsRoot, listed[first].path, error);
        // On failure the group's entries keep their listed values, and only the latest problem is
        // stored.
        if (!descriptor) {
            problem = error;
            continue;
        }
        const device::ParsedDescriptor parsed = device::ParseReportDescriptor(*descriptor);
        if (!parsed.ok()) {
            problem = "report descriptor of " + listed[first].path + ": " +
                      std::string(device::DescriptorErrorText(parsed.error)) + " (byte " +
                      std::to_string(parsed.errorOffset) + ")";
            continue;
        }
        const std::vector<CollectionMatch> matches = MatchCollections(usages, parsed);
        for (std::size_t m = 0; m < members.size(); ++m) {
            device::HidDeviceInfo& entry = listed[members[m]];
            // matches has one entry per listed pair, in the same order as members, so m indexes
            // both.
            switch (matches[m].kind) {
                case CollectionMatch::Kind::TopLevel: {
                    const device::TopLevelCollection& collection =
                        parsed.collections[matches[m].index];
                    entry.inputReportLength = collection.inputReportLength;
                    entry.featureReportLength = collection.featureReportLength;
                    break;
                }
                case CollectionMatch::Kind::Nested:
                    // Nested entries are only marked here and dropped below, so the indices in
                    // members stay valid while matching.
                    nested[members[m]] = true;
                    break;
                case CollectionMatch::Kind::Unknown:
                    problem = entry.path + " lists a collection its report descriptor lacks";
                    break;
            }
        }
    }

    std::vector<device::HidDeviceInfo> kept;
    kept.reserve(listed.size());
    // Keeps the listing order; listed is moved from here and is not read again.
    for (std::size_t i = 0; i < listed.size(); ++i) {
        if (!nested[i]) kept.push_back(std::move(listed[i]));
    }
    return kept;
}

}  // namespace trq::platform
