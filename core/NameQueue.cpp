/*
 * Keeps names in a list in the order they arrive, with a hash map from each name to its list node.
 * The map's keys are string_views into the list's own strings, so a node may only be spliced,
 * never copied, and its key must be erased before its text is moved or destroyed. The list size
 * and a running character count enforce the two bounds. Each new or renewed name takes the next
 * number from `numbered`.
 */
#include "core/NameQueue.h"

#include <algorithm>
#include <iterator>

NameQueue::NameQueue(std::size_t maxNames, std::size_t maxCharacters)
    : maxNames(maxNames), maxCharacters(maxCharacters) {}

void NameQueue::reserveRoom() { places.reserve(maxNames); }

NameQueue::Added NameQueue::add(const std::string& name, std::uint64_t renewBefore) {
    const auto there = places.find(name);
    if (there != places.end()) {
        // The default `renewBefore` of 0 never renews, since no unsigned number is below 0.
        if (there->second->number < renewBefore) {
            // The node moves whole: the key keeps viewing its text.
            there->second->number = numbered++;
            order.splice(order.end(), order, there->second);
        }
        return Added::AlreadyThere;
    }
    // `characters` never exceeds `maxCharacters`, because a name is only counted once it fits, so
    // the subtraction cannot wrap. For example, with a limit of 100 and 90 characters held, a name
    // of 11 characters is refused.
    if (order.size() >= maxNames || name.size() > maxCharacters - characters) return Added::NoRoom;
    order.push_back(Entry{name, numbered});
    const auto last = std::prev(order.end());
    // If the map insertion throws, the list entry is dropped so that list and map stay matched;
    // the counters are only updated after both succeed.
    try {
        places.emplace(last->name, last);
    } catch (...) {
        order.pop_back();
        throw;
    }
    ++numbered;
    characters += name.size();
    return Added::New;
}

bool NameQueue::contains(const std::string& name) const { return places.count(name) > 0; }

void NameQueue::remove(const std::string& name) {
    const auto found = places.find(name);
    if (found == places.end()) return;
    const auto place = found->second;
    places.erase(found);
    characters -= place->name.size();
    order.erase(place);
}

std::optional<NameQueue::Taken> NameQueue::takeFirst() {
    if (order.empty()) return std::nullopt;
    // The key views the list's text: it goes before the text moves out.
    places.erase(order.front().name);
    Taken first{std::move(order.front().name), order.front().number};
    order.pop_front();
    characters -= first.name.size();
    return first;
}

std::vector<std::string> NameQueue::nextShare(std::size_t count) {
    std::vector<std::string> share;
    // The count is clamped to the size, so one call returns each name at most once.
    count = std::min(count, order.size());
    share.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        share.push_back(order.front().name);
        // The node moves whole: the key keeps viewing its text.
        order.splice(order.end(), order, order.begin());
    }
    return share;
}

std::vector<std::string> NameQueue::names(std::uint64_t from) const {
    std::vector<std::string> all;
    // Walks the whole list, so the cost grows with the number of names held.
    for (const Entry& entry : order)
        if (entry.number >= from) all.push_back(entry.name);
    return all;
}

void NameQueue::clear() {
    places.clear();
    order.clear();
    characters = 0;
}
