// The players the host holds handles of. A handle is a player's address; the
// exports look it up here first, so that a null, closed or foreign handle is
// refused with a message instead of being used.
#pragma once

#include <map>
#include <memory>
#include <mutex>

#include "frame/mutex.h"

namespace doz::audio {

template <class Player>
class PlayerRegistry {
public:
    // Takes the player over; its address is the handle.
    Player* Add(std::unique_ptr<Player> player) {
        std::lock_guard guard(mutex_);
        Player* address = player.get();
        players_.emplace(address, std::move(player));
        return address;
    }
    // The player of `handle`, or null when it is none of the live players.
    Player* Find(const void* handle) const {
        std::lock_guard guard(mutex_);
        const auto it = players_.find(handle);
        return it == players_.end() ? nullptr : it->second.get();
    }
    // Takes the player out (null when `handle` is none); the caller decides
    // what becomes of it.
    std::unique_ptr<Player> Remove(const void* handle) {
        std::lock_guard guard(mutex_);
        const auto it = players_.find(handle);
        if (it == players_.end()) return nullptr;
        std::unique_ptr<Player> player = std::move(it->second);
        players_.erase(it);
        return player;
    }

private:
    mutable frame::Mutex mutex_;
    std::map<const void*, std::unique_ptr<Player>> players_;
};

}  // namespace doz::audio
