#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

namespace platform {

// The kinds of change an observed to-many key reports.
enum class ChangeKind { Setting = 1, Insertion = 2, Removal = 3, Replacement = 4 };

// Options an observer asks for when it registers.
enum KeyValueObservingOptions { ObservingOptionNew = 1, ObservingOptionOld = 2 };

// What changed in an observed array: the kind, the indexes concerned (ascending) and the
// objects that came in and went out. For a setting the indexes are empty and the values are
// the whole new and old arrays.
template <class T> struct ArrayChange {
    ChangeKind kind = ChangeKind::Setting;
    std::vector<int> indexes;
    std::vector<std::shared_ptr<T>> newValues;
    std::vector<std::shared_ptr<T>> oldValues;
};

// True when the indexes rise strictly and each lies in 0 ..< `count`: the only index sets the
// mutators of an observed array take, so that the change record names what changed.
inline bool ascendingBelow(const std::vector<int>& indexes, size_t count) {
    for (size_t k = 0; k < indexes.size(); ++k) {
        if (indexes[k] < 0 || static_cast<size_t>(indexes[k]) >= count)
            return false;
        if (k > 0 && indexes[k] <= indexes[k - 1])
            return false;
    }
    return true;
}

template <class T> class KeyValueObserver {
public:
    virtual ~KeyValueObserver() = default;
    virtual void observeValueForKeyPath(const QString& keyPath, QObject* object,
                                        const ArrayChange<T>& change, void* context) = 0;
};

// The observers registered on the keys of one object. The object calls `notify` after each
// change of an observed key.
template <class T> class KeyValueObservers {
public:
    void addObserver(KeyValueObserver<T>* observer, const QString& keyPath, int options,
                     void* context) {
        registrations.push_back({observer, keyPath, options, context});
    }

    void removeObserver(KeyValueObserver<T>* observer, const QString& keyPath) {
        for (auto it = registrations.begin(); it != registrations.end();) {
            if (it->observer == observer && it->keyPath == keyPath)
                it = registrations.erase(it);
            else
                ++it;
        }
    }

    void notify(const QString& keyPath, QObject* object, const ArrayChange<T>& change) const {
        // Copy first: an observer may register or remove observers while it is told.
        const auto current = registrations;
        for (const auto& r : current) {
            if (r.keyPath != keyPath)
                continue;
            ArrayChange<T> filtered = change;
            if (!(r.options & ObservingOptionNew))
                filtered.newValues.clear();
            if (!(r.options & ObservingOptionOld))
                filtered.oldValues.clear();
            r.observer->observeValueForKeyPath(keyPath, object, filtered, r.context);
        }
    }

private:
    struct Registration {
        KeyValueObserver<T>* observer;
        QString keyPath;
        int options;
        void* context;
    };
    std::vector<Registration> registrations;
};

} // namespace platform
