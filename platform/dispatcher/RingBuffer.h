#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace platform {

// A FIFO in one block that grows by doubling and never gives memory back: a flood of events
// goes through it without a heap allocation per event, and without the nodes of a deque being
// allocated on the sending thread and freed on the delivering one. Elements are addressed by
// their place from the front.
template <class T>
class RingBuffer {
public:
    bool empty() const { return m_size == 0; }
    size_t size() const { return m_size; }

    T& front() { return m_slots[m_head]; }
    const T& front() const { return m_slots[m_head]; }
    T& back() { return (*this)[m_size - 1]; }
    T& operator[](size_t i) { return m_slots[(m_head + i) & (m_slots.size() - 1)]; }
    const T& operator[](size_t i) const { return m_slots[(m_head + i) & (m_slots.size() - 1)]; }

    void push_back(T value)
    {
        if (m_size == m_slots.size()) {
            grow();
        }
        (*this)[m_size] = std::move(value);
        ++m_size;
    }

    // The front's slot keeps what was left in it until it is written again: move it out first.
    void pop_front()
    {
        m_head = (m_head + 1) & (m_slots.size() - 1);
        --m_size;
    }

    void clear()
    {
        for (size_t i = 0; i < m_size; ++i) {
            (*this)[i] = T();
        }
        m_head = 0;
        m_size = 0;
    }

private:
    void grow()
    {
        std::vector<T> grown(m_slots.empty() ? 16 : m_slots.size() * 2);
        for (size_t i = 0; i < m_size; ++i) {
            grown[i] = std::move((*this)[i]);
        }
        m_slots.swap(grown);
        m_head = 0;
    }

    std::vector<T> m_slots; // a power of two in size, or empty
    size_t m_head = 0;
    size_t m_size = 0;
};

} // namespace platform
