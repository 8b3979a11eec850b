// Opaque SDK handles (datarefs, commands, menus, windows, flight loops) are
// numbers, never addresses: a stale or foreign handle is looked up and found
// missing instead of being dereferenced. Numbers are unique across every kind
// and never reused in the process, so a handle from before a reset() stays dead.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace simhost::detail {

std::uintptr_t nextHandleNumber();

template <typename T>
class HandleTable {
public:
    // Entries live until clear(), so pointers to them stay valid while callbacks
    // add further entries.
    void* add(std::unique_ptr<T> item) {
        const std::uintptr_t number = nextHandleNumber();
        items_.emplace(number, std::move(item));
        return toHandle(number);
    }

    T* find(const void* handle) const {
        const auto it = items_.find(reinterpret_cast<std::uintptr_t>(handle));
        return it == items_.end() ? nullptr : it->second.get();
    }

    // Handles in creation order: a stable list to walk while callbacks run.
    std::vector<void*> handles() const {
        std::vector<void*> result;
        result.reserve(items_.size());
        for (const auto& entry : items_) result.push_back(toHandle(entry.first));
        return result;
    }

    template <typename Visit>
    void forEach(Visit&& visit) const {
        for (const auto& entry : items_) visit(toHandle(entry.first), *entry.second);
    }

    void clear() { items_.clear(); }

private:
    static void* toHandle(std::uintptr_t number) { return reinterpret_cast<void*>(number); }

    std::map<std::uintptr_t, std::unique_ptr<T>> items_;
};

}  // namespace simhost::detail
