#pragma once

#include <QList>
#include <QString>

#include <algorithm>
#include <utility>
#include <vector>

// Whether `path` is the item at `item` or lies below it (a folder's path has no trailing "/").
inline bool IsSameOrBelow(const QString &path, const QString &item) {
    return !item.isEmpty() && (path == item || path.startsWith(item + QLatin1Char('/')));
}

// The notes open in tabs, in the tabs' order, each with what its tab keeps, and which tab is
// current. No note is open in two tabs. The current tab follows its note through inserts,
// removals and moves of the others.
template <typename Session> class TabList {
public:
    struct Tab {
        QString path;
        Session session;
    };

    int count() const { return int(m_tabs.size()); }
    bool isEmpty() const { return m_tabs.empty(); }
    // The current tab; -1 while there is none.
    int current() const { return m_current; }
    void setCurrent(int index) { m_current = isValid(index) ? index : m_current; }
    bool isValid(int index) const { return index >= 0 && index < count(); }

    Tab &at(int index) { return m_tabs[size_t(index)]; }
    const Tab &at(int index) const { return m_tabs[size_t(index)]; }

    int indexOf(const QString &path) const {
        for (int i = 0; i < count(); ++i) {
            if (at(i).path == path)
                return i;
        }
        return -1;
    }

    QStringList paths() const {
        QStringList list;
        for (const Tab &tab : m_tabs)
            list.append(tab.path);
        return list;
    }

    // Puts a tab at `index` (clamped to the list); the first tab becomes current. Returns its
    // index.
    int insert(int index, const QString &path, Session session) {
        index = std::clamp(index, 0, count());
        m_tabs.insert(m_tabs.begin() + index, Tab{path, std::move(session)});
        if (m_current < 0)
            m_current = index;
        else if (index <= m_current)
            ++m_current;
        return index;
    }

    // Removes the tab at `index`. When it was current, the tab that took its place becomes
    // current (the one before it when it was the last); none when it was the only one.
    Tab take(int index) {
        Tab tab = std::move(at(index));
        m_tabs.erase(m_tabs.begin() + index);
        if (m_tabs.empty())
            m_current = -1;
        else if (index < m_current || (index == m_current && m_current == count()))
            --m_current;
        return tab;
    }

    // The tab at `from` goes to `to`, the others shifting; the current tab stays current.
    void move(int from, int to) {
        if (!isValid(from) || !isValid(to) || from == to)
            return;
        Tab tab = std::move(at(from));
        m_tabs.erase(m_tabs.begin() + from);
        m_tabs.insert(m_tabs.begin() + to, std::move(tab));
        if (m_current == from)
            m_current = to;
        else if (from < m_current && to >= m_current)
            --m_current;
        else if (from > m_current && to <= m_current)
            ++m_current;
    }

    // The item at `oldPath` now lives at `newPath`: the tabs of it and of the notes below it
    // follow. Returns the tabs whose path changed.
    QList<int> followMove(const QString &oldPath, const QString &newPath) {
        QList<int> changed;
        for (int i = 0; i < count(); ++i) {
            QString &path = at(i).path;
            if (!IsSameOrBelow(path, oldPath))
                continue;
            path = newPath + path.mid(oldPath.size());
            changed.append(i);
        }
        return changed;
    }

    // The tabs of the item at `item` and of the notes below it, last first (so they can be
    // taken one by one).
    QList<int> below(const QString &item) const {
        QList<int> found;
        for (int i = count() - 1; i >= 0; --i) {
            if (IsSameOrBelow(at(i).path, item))
                found.append(i);
        }
        return found;
    }

private:
    std::vector<Tab> m_tabs;
    int m_current = -1;
};

// The tabs closed last, reopened newest first, each at the place it had.
class ClosedTabs {
public:
    struct Closed {
        QString path;
        int index = 0;
    };
    // As many as are kept; an older one goes when a new one comes.
    static constexpr int kKept = 20;

    void push(const QString &path, int index) {
        m_closed.push_back({path, index});
        if (m_closed.size() > size_t(kKept))
            m_closed.erase(m_closed.begin());
    }
    bool isEmpty() const { return m_closed.empty(); }
    Closed pop() {
        Closed last = m_closed.back();
        m_closed.pop_back();
        return last;
    }
    // The item at `oldPath` moved to `newPath`; a note closed under it reopens from there.
    void followMove(const QString &oldPath, const QString &newPath) {
        for (Closed &c : m_closed) {
            if (IsSameOrBelow(c.path, oldPath))
                c.path = newPath + c.path.mid(oldPath.size());
        }
    }

private:
    std::vector<Closed> m_closed;
};
