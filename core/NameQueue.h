// Dataref names in the order they came, each once, with membership in
// constant time and room for a bounded number of names and characters: what
// a server's profile names cannot grow it without end, nor make a search of
// it cost more the longer it is.
#pragma once
#include <cstddef>
#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class NameQueue {
public:
    enum class Added { New, AlreadyThere, NoRoom };
    // A name taken out, with the number it was added as: names added later
    // have higher numbers.
    struct Taken {
        std::string name;
        std::uint64_t number = 0;
    };

    NameQueue(std::size_t maxNames, std::size_t maxCharacters);
    // Makes room in the set for every name it may hold, so that no addition
    // rearranges all the others (the frame that added it would pay for them).
    void reserveRoom();
    NameQueue(NameQueue&&) = default;
    NameQueue& operator=(NameQueue&&) = default;
    NameQueue(const NameQueue&) = delete;
    NameQueue& operator=(const NameQueue&) = delete;

    // Adds the name at the end, when there is room for it. A name already
    // there with a number below `renewBefore` is moved to the end as if added
    // now.
    Added add(const std::string& name, std::uint64_t renewBefore = 0);
    bool contains(const std::string& name) const;
    void remove(const std::string& name);
    // Takes the first name out.
    std::optional<Taken> takeFirst();
    // The number the next name added gets.
    std::uint64_t nextNumber() const { return numbered; }
    // The first `count` names, moved behind the others: the next share of a
    // round over all of them.
    std::vector<std::string> nextShare(std::size_t count);
    // The names in order, those added as `from` or later.
    std::vector<std::string> names(std::uint64_t from = 0) const;
    std::size_t size() const { return order.size(); }
    bool empty() const { return order.empty(); }
    void clear();

private:
    std::size_t maxNames;
    std::size_t maxCharacters;
    std::size_t characters = 0;
    std::uint64_t numbered = 0;
    struct Entry {
        std::string name;
        std::uint64_t number;
    };
    std::list<Entry> order;
    // Each name's place in `order`, keyed by the text the list holds.
    std::unordered_map<std::string_view, std::list<Entry>::iterator> places;
};
