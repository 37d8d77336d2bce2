#pragma once
// A ring buffer of T with a fixed (settable) capacity: the storage under the receive buffer.
// Not thread-safe: one owner at a time.
//
// Layout: buffer[head] is the oldest element; tail is where the next one goes; size elements
// lie between them, wrapping at capacity. Errors raise std::invalid_argument /
// std::out_of_range / std::logic_error with the texts callers and scripts see.

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace harbor {

template <class T>
class CircularBuffer {
 public:
  explicit CircularBuffer(int capacity, bool allowOverflow = false) : m_allowOverflow(allowOverflow) {
    if (capacity < 0) throw std::invalid_argument("capacity must be greater than or equal to zero. (Parameter 'capacity')");
    m_buffer.resize(static_cast<size_t>(capacity));
  }

  int Capacity() const { return static_cast<int>(m_buffer.size()); }
  // Equal value: nothing. Below Size: out of range. Else the held elements move to the start.
  void Capacity(int value) {
    if (value == Capacity()) return;
    if (value < m_size) throw std::out_of_range("value must be greater than or equal to the buffer size. (Parameter 'value')");
    std::vector<T> next(static_cast<size_t>(value));
    CopyTo(0, next, 0, m_size);
    m_buffer.swap(next);
    m_head = 0;
    m_tail = m_size == value ? 0 : m_size;
  }
  int Size() const { return m_size; }
  bool AllowOverflow() const { return m_allowOverflow; }
  void AllowOverflow(bool value) { m_allowOverflow = value; }

  // Copies count elements of src from offset in at the tail; without overflow the count is cut
  // to the free room. Returns the count written.
  int Put(const T* src, int offset, int count) {
    const int cap = Capacity();
    if (count <= 0 || cap == 0) return 0;
    if (!m_allowOverflow) count = std::min(count, cap - m_size);
    for (int done = 0; done < count;) {
      if (m_tail == cap) m_tail = 0;
      const int run = std::min(count - done, cap - m_tail);
      std::copy(src + offset + done, src + offset + done + run, m_buffer.begin() + m_tail);
      m_tail += run;
      done += run;
    }
    if (m_tail == cap) m_tail = 0;
    m_size = std::min(m_size + count, cap);
    if (m_allowOverflow && m_size == cap) m_head = m_tail;  // the oldest survivors start at tail
    return count;
  }
  int Put(const std::vector<T>& src) { return Put(src.data(), 0, static_cast<int>(src.size())); }
  void Put(const T& item) {
    if (!m_allowOverflow && m_size == Capacity()) throw std::logic_error("Buffer is full.");
    Put(&item, 0, 1);
  }

  // Moves min(count, size) elements from the head to dst at offset; returns the count moved.
  int Get(T* dst, int offset, int count) {
    count = std::clamp(count, 0, m_size);
    CopyTo(0, dst, offset, count);
    m_head = wrap(m_head + count);
    m_size -= count;
    return count;
  }
  int Get(std::vector<T>& dst) { return Get(dst.data(), 0, static_cast<int>(dst.size())); }
  std::vector<T> Get(int count) {
    std::vector<T> out(static_cast<size_t>(std::max(count, 0)));
    Get(out.data(), 0, count);
    return out;
  }
  T Get() {
    if (m_size == 0) throw std::logic_error("Buffer is empty.");
    T item{};
    Get(&item, 0, 1);
    return item;
  }

  // The head moves forward by count; the size stays (callers rely on this quirk).
  void Skip(int count) { m_head = wrap(m_head + count); }
  // Undoes a read of count elements: they become readable again.
  void ResetHead(int count) {
    const int cap = Capacity();
    if (cap == 0) return;
    m_head -= count % cap;
    if (m_head < 0) m_head += cap;
    m_size = std::min(m_size + count, cap);
  }

  bool Contains(const T& item) const {
    for (int i = 0; i < m_size; ++i)
      if (m_buffer[static_cast<size_t>(wrap(m_head + i))] == item) return true;
    return false;
  }
  void Clear() { m_size = m_head = m_tail = 0; }

  // Copies count elements from the head without removing them.
  void CopyTo(int /*index, unused*/, T* dst, int dstIndex, int count) const {
    if (count > m_size) throw std::out_of_range("count cannot be greater than the buffer size. (Parameter 'count')");
    for (int i = 0; i < count; ++i) dst[dstIndex + i] = m_buffer[static_cast<size_t>(wrap(m_head + i))];
  }
  void CopyTo(int index, std::vector<T>& dst, int dstIndex, int count) const { CopyTo(index, dst.data(), dstIndex, count); }
  std::vector<T> ToArray() const {
    std::vector<T> out(static_cast<size_t>(m_size));
    CopyTo(0, out.data(), 0, m_size);
    return out;
  }
  const std::vector<T>& GetBuffer() const { return m_buffer; }

 private:
  int wrap(int position) const {
    const int cap = Capacity();
    return cap == 0 ? 0 : position % cap;
  }

  std::vector<T> m_buffer;
  int m_size = 0;
  int m_head = 0;
  int m_tail = 0;
  bool m_allowOverflow;
};

}  // namespace harbor
