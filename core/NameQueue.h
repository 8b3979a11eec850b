// Dataref names in the order they came, each once, with membership in
// constant time and room for a bounded number of names and characters: what
// a server's profile names cannot grow it without end, nor make a search of
// it cost more the longer it is.
#pragma once
#include <cstddef>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class NameQueue {
public:
    enum class Added { New, AlreadyThere, NoRoom };

    NameQueue(std::size_t maxNames, std::size_t maxCharacters);
    // Makes room in the set for every name it may hold, so that no addition
    // rearranges all the others (the frame that added it would pay for them).
    void reserveRoom();
    NameQueue(NameQueue&&) = default;
    NameQueue& operator=(NameQueue&&) = default;
    NameQueue(const NameQueue&) = delete;
    NameQueue& operator=(const NameQueue&) = delete;

    // Adds the name at the end, when there is room for it.
    Added add(const std::string& name);
    bool contains(const std::string& name) const;
    void remove(const std::string& name);
    // Takes the first name out.
    std::optional<std::string> takeFirst();
    // The first `count` names, moved behind the others: the next share of a
    // round over all of them.
    std::vector<std::string> nextShare(std::size_t count);
    std::vector<std::string> names() const;
    std::size_t size() const { return order.size(); }
    bool empty() const { return order.empty(); }
    void clear();

private:
    std::size_t maxNames;
    std::size_t maxCharacters;
    std::size_t characters = 0;
    std::list<std::string> order;
    // Each name's place in `order`, keyed by the text the list holds.
    std::unordered_map<std::string_view, std::list<std::string>::iterator> places;
};
