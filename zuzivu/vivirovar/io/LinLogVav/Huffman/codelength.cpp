/*
 * Builds Huffman code lengths from a histogram, writes them as a code-length block, reads such a
 * block back, and tests whether a set forms a decodable prefix code. init repeatedly merges the
 * two least frequent nodes of a pool until one root is left, then hands depths down from the root
 * to the leaves. operator<< turns the ordered map into runs of equal lengths and of gaps.
 * read_codelength walks the same items back and, as a friend, fills the set's map and longest
 * length directly. Writer and reader both go from the smallest to the largest symbol, so the items
 * carry no symbol values.
 */
#include "vivirovar/io/LinLogVav/Huffman/codelength.h"

#include <limits>
#include <queue>
#include <string>

namespace vov::iVav {

namespace {

// The where text of every assertion this file raises.
constexpr const char* kSource = "zuzivu/vivirovar/io/LinLogVav/Huffman/codelength";

// Where the block reader runs out of bytes.
constexpr int kStreamCheckLine = 355;

// The byte cursor calls this when a read runs past the block, so a block shorter than its items
// announce ends as a logic error, like the other checks.
[[noreturn]] void block_cut_short() {
    brxthrowif_impl<_brxerror_logic>(kSource, kStreamCheckLine, "Assertion 'is.good()'");
}

std::uint32_t in_dword(utils::_byte_cursor& in) { return in.u32(); }

template <class T>
T in_symbol(utils::_byte_cursor& in) {
    // Reads sizeof(T) little-endian bytes as an unsigned value and narrows it to T, which restores
    // negatives: for short, the bytes FE FF read as 65534 and give -2.
    return static_cast<T>(in.uint(sizeof(T)));
}

template <class T>
void put_symbol(std::string& out, T value) {
    // Going through the unsigned type writes the two's-complement bytes, low byte first, so -2 as
    // short becomes FE FF.
    const auto u = static_cast<std::make_unsigned_t<T>>(value);
    for (unsigned k = 0; k < sizeof(T); ++k) out += static_cast<char>((u >> (8 * k)) & 0xFF);
}

constexpr std::uint32_t signature_of(std::size_t symbol_size) {
    // The symbol size sits in the top byte, so a block written for short does not match the
    // signature the int reader expects, and the other way round.
    return 0x00454C52u | (std::uint32_t(symbol_size) << 24);
}

// One node of the Huffman tree under construction; children are indices
// into the node pool and always precede their parent there.
template <class T>
struct multi_symbol {
    // The summed count of the leaves below; 64 bits so that sums of many int32 counts cannot
    // overflow.
    std::int64_t count;
    // left and right are -1 in a leaf and pool indices otherwise; symbol is only set in a leaf.
    int left;
    int right;
    T symbol;
    bool leaf;
};

}  // namespace

template <class T>
codelength<T>::codelength(map_type lengths) : m_map(std::move(lengths)) {
    // Keeps the longest length seen; an empty map leaves it at -1.
    for (const auto& entry : m_map) {
        VOV_ASSERT(entry.second >= 0 && entry.second <= G_MAX_CODE_LENGTH);
        m_max_codelength = std::max(m_max_codelength, entry.second);
    }
}

template <class T>
void codelength<T>::init(const histogram<T>& counts) {
    std::vector<multi_symbol<T>> pool;
    // The heap holds pool indices rather than references, because push_back may move the pool; the
    // greater-than comparison makes top() the node of the smallest count, with ties in no fixed
    // order.
    const auto greater_ptr = [&pool](int a, int b) { return pool[a].count > pool[b].count; };
    std::priority_queue<int, std::vector<int>, decltype(greater_ptr)> queue(greater_ptr);
    for (int i = 0; i < counts.size(); ++i) {
        // Symbols of count 0 get no code and stay out of the set.
        if (counts[i] < 1) continue;
        pool.push_back({counts[i], -1, -1, T(std::int64_t(counts.min()) + i), true});
        queue.push(int(pool.size()) - 1);
    }
    VOV_ASSERT(!queue.empty());
    // Each round replaces the two smallest nodes by their parent. For counts A 5, B 2, C 1 (pool
    // 0, 1, 2): C and B merge into node 3 of count 3, then node 3 and A merge into node 4 of count
    // 8, the root.
    while (queue.size() >= 2) {
        const int first = queue.top();
        queue.pop();
        const int second = queue.top();
        queue.pop();
        pool.push_back({pool[first].count + pool[second].count, first, second, T(), false});
        queue.push(int(pool.size()) - 1);
    }
    const int root = queue.top();
    // A single occurring symbol builds no tree and gets the empty code, length 0.
    if (pool[root].leaf) {
        m_map[pool[root].symbol] = 0;
        m_max_codelength = 0;
        return;
    }
    // Parents come after their children in the pool: walking it backwards
    // from the root gives every node its depth before its children.
    std::vector<std::int32_t> depth(pool.size(), 0);
    m_max_codelength = 0;
    // The root is the last node pushed, so the walk covers the whole pool. In the example, node 4
    // gets depth 0, node 3 and A get 1, C and B get 2: the lengths are A 1, B 2, C 2.
    for (int i = root; i >= 0; --i) {
        const auto& node = pool[std::size_t(i)];
        if (node.leaf) {
            m_map[node.symbol] = depth[std::size_t(i)];
            m_max_codelength = std::max(m_max_codelength, depth[std::size_t(i)]);
        } else {
            depth[std::size_t(node.left)] = depth[std::size_t(i)] + 1;
            depth[std::size_t(node.right)] = depth[std::size_t(i)] + 1;
        }
    }
}

template <class T>
T codelength<T>::min() const {
    VOV_ASSERT_AT(220, 0 != m_map.size());
    // The map keeps its keys ascending, so the first key is the smallest coded symbol.
    return m_map.begin()->first;
}

template <class T>
T codelength<T>::max() const {
    VOV_ASSERT_AT(228, 0 != m_map.size());
    return m_map.rbegin()->first;
}

template <class T>
std::ostream& operator<<(std::ostream& out, const codelength<T>& set) {
    std::string payload;
    // The payload opens with the smallest and the largest coded symbol; an empty set stops here at
    // min()'s assertion.
    put_symbol(payload, set.min());
    put_symbol(payload, set.max());

    // Items of `count` symbols sharing the length L (-1: no code). A run
    // longer than T can state is cut into pieces.
    const auto put_item = [&payload](std::int64_t count, std::int32_t L) {
        // A lone coded symbol takes one item; a lone gap symbol still needs the pair (-1, -1),
        // because a single negative item would start a run.
        if (count == 1 && L >= 0) {
            put_symbol(payload, T(L));
            return;
        }
        // For short, longest is 32767, so a gap of 40000 symbols is written as (-32767, -1) then
        // (-7233, -1).
        constexpr std::int64_t longest = std::numeric_limits<T>::max();
        for (; count > longest; count -= longest) {
            put_symbol(payload, T(-longest));
            put_symbol(payload, T(L));
        }
        put_symbol(payload, T(-count));
        put_symbol(payload, T(L));
    };

    // Walks the coded symbols and the gaps between them, joining neighbours
    // of equal length into runs.
    std::int64_t run_count = 0;
    std::int32_t run_length = 0;
    const auto add = [&](std::int32_t L, std::int64_t count) {
        // Neighbouring coded symbols leave a gap of 0, which adds nothing.
        if (count == 0) return;
        if (run_count > 0 && run_length == L) {
            run_count += count;
            return;
        }
        if (run_count > 0) put_item(run_count, run_length);
        run_length = L;
        run_count = count;
    };
    // For lengths {3: 2, 4: 2, 7: 1} the items are (-2, 2), (-2, -1) for symbols 5 and 6, and the
    // single 1.
    std::int64_t next = set.min();
    for (const auto& [symbol, length] : set.lengths()) {
        // The symbols between the previous coded one and this one have no code; the first gap is
        // empty because next starts at the smallest symbol.
        add(-1, std::int64_t(symbol) - next);
        add(length, 1);
        next = std::int64_t(symbol) + 1;
    }
    // Flushes the last run, which the loop leaves open.
    put_item(run_count, run_length);

    std::string header;
    // The signature and the payload size, four little-endian bytes each; the size leaves out these
    // 8 bytes, as the reader's byte count does.
    put_symbol(header, std::int32_t(signature_of(sizeof(T))));
    put_symbol(header, std::int32_t(payload.size()));
    out.write(header.data(), std::streamsize(header.size()));
    out.write(payload.data(), std::streamsize(payload.size()));
    // The stream state is checked once, after both writes.
    if (!out)
        brxthrowif_impl<_brxerror_runtime>(kSource, __LINE__,
                                           "Code-length block could not be written");
    return out;
}

template <class T>
void read_codelength(std::span<const std::byte> block, codelength<T>& set,
                     std::uint64_t max_symbols) {
    using symbol_t = T;
    utils::_byte_cursor is(block, utils::_byte_order::little, block_cut_short);

    const std::uint32_t signature_correct = signature_of(sizeof(symbol_t));
    const std::uint32_t signature = in_dword(is);
    VOV_ASSERT(signature_correct == signature);
    const std::uint64_t byte_length = in_dword(is);
    // At least one item must follow the two bounds.
    VOV_ASSERT(byte_length > 2 * sizeof( symbol_t ));
    const std::int64_t symb_min = in_symbol<symbol_t>(is);
    const std::int64_t symb_max = in_symbol<symbol_t>(is);
    VOV_ASSERT(symb_max >= symb_min);

    // Counts payload bytes the way byte_length does, so it starts with the two bounds already
    // read.
    std::uint64_t byte_read = 2 * sizeof(symbol_t);
    std::int64_t symb = symb_min;
    std::uint64_t coded = 0;
    const auto give = [&](std::int64_t count, std::int64_t length) {
        // Gap items still move symb on, but store nothing.
        if (length < 0) return;
        VOV_ASSERT(length <= G_MAX_CODE_LENGTH);
        // Only coded symbols count towards max_symbols.
        coded += std::uint64_t(count);
        VOV_ASSERT(coded <= max_symbols);
        for (std::int64_t k = 0; k < count; ++k) set.m_map[symbol_t(symb + k)] = std::int32_t(length);
        set.m_max_codelength = std::max<std::int32_t>(set.m_max_codelength, std::int32_t(length));
    };
    for (;;) {
        const std::int64_t v = in_symbol<symbol_t>(is);
        byte_read += sizeof(symbol_t);
        // The symbols this item covers, up to the largest.
        std::int64_t count = 1;
        std::int64_t length = v;
        if (v < 0) {
            length = in_symbol<symbol_t>(is);
            byte_read += sizeof(symbol_t);
            count = -v;
        }
        // An item is clipped to the symbols left up to symb_max. In the example above, symb runs
        // 3, 5, 7 and the last item covers exactly symbol 7.
        const std::int64_t covered = std::min(count, symb_max - symb + 1);
        give(covered, length);
        // Stops once the largest symbol is reached, or when an item claims more symbols than
        // remain.
        if (covered < count || symb + covered - 1 == symb_max) break;
        symb += covered;
        VOV_ASSERT(symb <= symb_max);
        VOV_ASSERT(byte_read <= byte_length);
    }
    // The declared payload size must end exactly at the last item read.
    VOV_ASSERT(byte_read == byte_length);
}

template <class T>
bool is_decodable(const codelength<T>& set) {
    const auto& lengths = set.lengths();
    // A single symbol may have length 0, the empty code.
    if (lengths.size() == 1) {
        const int L = lengths.begin()->second;
        return L >= 0 && L <= G_MAX_CODE_LENGTH;
    }
    // Sum of 2^(32 - length); complete when it is exactly 2^32.
    constexpr std::uint64_t kOne = std::uint64_t(1) << G_MAX_CODE_LENGTH;
    // Each term is at most 2^31 and the loop returns as soon as the sum passes 2^32, so 64 bits
    // never overflow. Lengths 1, 2, 2 give 2^31 + 2^30 + 2^30 = 2^32, a complete code; lengths 1,
    // 2 leave the sum at 3·2^30.
    std::uint64_t sum = 0;
    for (const auto& entry : lengths) {
        const int L = entry.second;
        // With more than one symbol, a length below 1 cannot be told apart from the others.
        if (L < 1 || L > G_MAX_CODE_LENGTH) return false;
        sum += kOne >> L;
        if (sum > kOne) return false;
    }
    return sum == kOne;
}

// Explicit instantiations for int and short, matching the header's extern declarations.
template class codelength<int>;
template class codelength<short>;
template std::ostream& operator<<(std::ostream&, const codelength<int>&);
template std::ostream& operator<<(std::ostream&, const codelength<short>&);
template void read_codelength(std::span<const std::byte>, codelength<int>&, std::uint64_t);
template void read_codelength(std::span<const std::byte>, codelength<short>&, std::uint64_t);
template bool is_decodable(const codelength<int>&);
template bool is_decodable(const codelength<short>&);

}  // namespace vov::iVav
