#pragma once

#include "search/ResultTree.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>

namespace quarrow {

// A container's children in tree order, in one allocation that holds their count and room
// before the ids: the list itself is one pointer, and an empty list allocates nothing.
class ChildList {
public:
    ChildList() = default;
    ChildList(const ChildList&) = delete;
    ChildList& operator=(const ChildList&) = delete;
    ~ChildList() { std::free(block_); }

    [[nodiscard]] size_t size() const { return block_ != nullptr ? block_->count : 0; }
    [[nodiscard]] bool empty() const { return size() == 0; }
    [[nodiscard]] ResultItemId* begin() { return Ids(); }
    [[nodiscard]] ResultItemId* end() { return Ids() + size(); }
    [[nodiscard]] const ResultItemId* begin() const { return Ids(); }
    [[nodiscard]] const ResultItemId* end() const { return Ids() + size(); }
    ResultItemId& operator[](size_t row) { return Ids()[row]; }
    ResultItemId operator[](size_t row) const { return Ids()[row]; }

    void push_back(ResultItemId id) {
        if (size() == Room())
            Resize(Room() < RoomStep ? RoomStep : Room() * 2);
        Ids()[block_->count++] = id;
    }
    // Drops the children removed says so of, keeping the others in order; how many went.
    template <class Removed> size_t EraseIf(Removed removed) {
        ResultItemId* kept = begin();
        for (ResultItemId* at = begin(); at != end(); ++at)
            if (!removed(*at))
                *kept++ = *at;
        const auto gone = static_cast<size_t>(end() - kept);
        if (block_ != nullptr)
            block_->count -= static_cast<uint32_t>(gone);
        return gone;
    }
    void Clear() {
        std::free(block_);
        block_ = nullptr;
    }
    // Gives back the room past the last child, for a list that is not likely to grow soon.
    void ShrinkToFit() {
        const size_t room = (size() + RoomStep - 1) / RoomStep * RoomStep;
        if (room < Room())
            Resize(room);
    }

private:
    struct Block {
        uint32_t count;
        uint32_t room;
    };
    // Rooms of a multiple of four ids fill the 16-byte steps that malloc hands out, so that
    // a list of up to four children takes the smallest allocation there is.
    static constexpr size_t RoomStep = 4;
    static_assert(alignof(ResultItemId) <= alignof(Block) &&
                  std::is_trivially_copyable_v<ResultItemId>);

    [[nodiscard]] size_t Room() const { return block_ != nullptr ? block_->room : 0; }
    [[nodiscard]] ResultItemId* Ids() const {
        return block_ != nullptr ? reinterpret_cast<ResultItemId*>(block_ + 1) : nullptr;
    }
    // The ids are plain values, so realloc may move them: often it extends the block in place.
    void Resize(size_t room) {
        const auto count = static_cast<uint32_t>(size());
        void* grown = std::realloc(block_, sizeof(Block) + room * sizeof(ResultItemId));
        if (grown == nullptr)
            throw std::bad_alloc();
        block_ = static_cast<Block*>(grown);
        block_->count = count;
        block_->room = static_cast<uint32_t>(room);
    }

    Block* block_ = nullptr;
};

// Some of a container's children by a hash of what identifies them, for finding one among
// thousands without a scan: open addressing with linear probing over (hash, id) pairs. Several
// children may share a hash; the caller tells which candidate it wants. An empty slot holds
// id 0, the invisible root, which is nobody's child.
class ChildIndex {
public:
    // Whether the index was made: it takes room from the first Reserve on.
    [[nodiscard]] bool Made() const { return room_ != 0; }

    void Reserve(size_t count) {
        size_t room = 8;
        while (room * 3 < count * 4)
            room *= 2;
        if (room > room_)
            Rehash(room);
    }

    void Insert(uint32_t hash, ResultItemId id) {
        if ((size_t{count_} + 1) * 4 > size_t{room_} * 3)
            Rehash(room_ == 0 ? 8 : size_t{room_} * 2);
        for (uint32_t at = hash & (room_ - 1);; at = (at + 1) & (room_ - 1)) {
            if (slots_[at].id.value == 0) {
                slots_[at] = Slot{hash, id};
                ++count_;
                return;
            }
        }
    }

    // Takes id out. The entries after it in its run move back into the hole, so that every
    // entry stays reachable from its home slot without marks for removed ones.
    void Remove(uint32_t hash, ResultItemId id) {
        if (room_ == 0)
            return;
        const uint32_t mask = room_ - 1;
        uint32_t hole = hash & mask;
        for (; slots_[hole].id != id; hole = (hole + 1) & mask)
            if (slots_[hole].id.value == 0)
                return;
        for (uint32_t next = (hole + 1) & mask; slots_[next].id.value != 0;
             next = (next + 1) & mask) {
            // An entry whose home lies cyclically in (hole, next] stays; any other may fill
            // the hole, since its probe passed through it.
            const uint32_t home = slots_[next].hash & mask;
            const bool stays =
                hole <= next ? (home > hole && home <= next) : (home > hole || home <= next);
            if (!stays) {
                slots_[hole] = slots_[next];
                hole = next;
            }
        }
        slots_[hole] = Slot{};
        --count_;
    }

    // The first child with the hash that matches (a predicate on its id); Root for none.
    template <class Matches> [[nodiscard]] ResultItemId Find(uint32_t hash, Matches matches) const {
        if (room_ == 0)
            return ResultItemId{};
        for (uint32_t at = hash & (room_ - 1); slots_[at].id.value != 0;
             at = (at + 1) & (room_ - 1))
            if (slots_[at].hash == hash && matches(slots_[at].id))
                return slots_[at].id;
        return ResultItemId{};
    }

private:
    struct Slot {
        uint32_t hash = 0;
        ResultItemId id;
    };

    void Rehash(size_t room) {
        std::unique_ptr<Slot[]> old = std::move(slots_);
        const uint32_t oldRoom = room_;
        slots_ = std::make_unique<Slot[]>(room);
        room_ = static_cast<uint32_t>(room);
        count_ = 0;
        for (uint32_t at = 0; at < oldRoom; ++at)
            if (old[at].id.value != 0)
                Insert(old[at].hash, old[at].id);
    }

    std::unique_ptr<Slot[]> slots_;
    uint32_t room_ = 0; // a power of two; at most three quarters of it used
    uint32_t count_ = 0;
};

} // namespace quarrow
