#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

// Memory for objects of one size that come and go by the thousand (the nodes of a listing):
// kept in blocks and reused rather than handed back to the system, so listing a large folder
// again finds it ready instead of asking the system for fresh pages.
template <std::size_t Size> class NodeMemory {
public:
    static void *take() {
        std::lock_guard lock(mutex());
        Slot *&free = freeList();
        if (!free)
            grow(free);
        Slot *slot = free;
        free = slot->next;
        return slot;
    }
    static void give(void *memory) {
        std::lock_guard lock(mutex());
        auto *slot = static_cast<Slot *>(memory);
        slot->next = freeList();
        freeList() = slot;
    }

private:
    union Slot {
        Slot *next;
        alignas(std::max_align_t) unsigned char bytes[Size];
    };
    static constexpr std::size_t slotsPerBlock = 1024;

    static void grow(Slot *&free) {
        static std::vector<std::unique_ptr<Slot[]>> blocks; // kept for the program's life
        blocks.push_back(std::make_unique<Slot[]>(slotsPerBlock));
        Slot *block = blocks.back().get();
        for (std::size_t i = 0; i < slotsPerBlock; ++i) {
            block[i].next = free;
            free = &block[i];
        }
    }
    static Slot *&freeList() {
        static Slot *free = nullptr;
        return free;
    }
    static std::mutex &mutex() {
        static std::mutex m;
        return m;
    }
};
