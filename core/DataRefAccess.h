// Typed read access to an existing simulator dataref. A failed lookup never
// stops the owner: the constructor swallows every lookup error and reads then
// return what the simulator answers (zero for a missing dataref).
#pragma once
#include <cmath>
#include <cstddef>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "XPLMDataAccess.h"
#include "XPLMPlugin.h"

// 1 read only (writes ignored), 2 write only, 3 read and write.
enum RWType { ReadOnly = 1, WriteOnly = 2, ReadWrite = 3 };

// Base of every lookup failure and the type the constructor catches; other exceptions pass through
// the constructor.
class LookupException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Thrown by lookUp() when the simulator knows no dataref of that name.
class NotFoundException : public LookupException {
public:
    explicit NotFoundException(const std::string& name)
        : LookupException(name + " not found in X-Plane's available Datarefs.") {}
};

// Thrown when a write mode is declared for a dataref the simulator reports as not writable.
class NotWriteableException : public LookupException {
public:
    NotWriteableException()
        : LookupException("Declared to be writeable, but X-Plane says it is read-only.") {}
};

class IncompatibleTypeException : public LookupException {
public:
    using LookupException::LookupException;
};

// Per value type: the exact type mask required, the share type, the type error
// text and the simulator's typed calls.
template <typename T>
struct dataref_trait;

template <>
struct dataref_trait<int> {
    static constexpr XPLMDataTypeID typeBits = xplmType_Int;
    static constexpr const char* typeError = "declared to be int, but isn't.";
    static int get(XPLMDataRef ref) { return XPLMGetDatai(ref); }
    static void set(XPLMDataRef ref, int v) { XPLMSetDatai(ref, v); }
    // Exact comparison: any different int counts as a change.
    static bool differs(int a, int b) { return a != b; }
};

template <>
struct dataref_trait<float> {
    static constexpr XPLMDataTypeID typeBits = xplmType_Float;
    static constexpr const char* typeError = "declared to be float, but isn't.";
    static float get(XPLMDataRef ref) { return XPLMGetDataf(ref); }
    static void set(XPLMDataRef ref, float v) { XPLMSetDataf(ref, v); }
    // Absolute tolerance of float epsilon (about 1.2e-7): 0.0 and 1e-8 compare equal, while 0.0
    // and 1e-6 differ.
    static bool differs(float a, float b) {
        return std::fabs(a - b) > std::numeric_limits<float>::epsilon();
    }
};

template <>
struct dataref_trait<double> {
    // Double datarefs are offered as float and double together.
    static constexpr XPLMDataTypeID typeBits = xplmType_Float | xplmType_Double;
    static constexpr XPLMDataTypeID shareType = xplmType_Double;
    static constexpr const char* typeError = "declared to be double, but isn't.";
    static double get(XPLMDataRef ref) { return XPLMGetDatad(ref); }
    static void set(XPLMDataRef ref, double v) { XPLMSetDatad(ref, v); }
    static bool differs(double a, double b) {
        return std::fabs(a - b) > std::numeric_limits<double>::epsilon();
    }
};

template <>
struct dataref_trait<std::vector<float>> {
    using Element = float;
    static constexpr XPLMDataTypeID typeBits = xplmType_FloatArray;
    static constexpr const char* typeError = "declared to be a float array, but isn't.";
    // Called with a null buffer and max 0, it returns the element count, which readIntoBuffer()
    // relies on.
    static int get(XPLMDataRef ref, float* out, int offset, int max) {
        return XPLMGetDatavf(ref, out, offset, max);
    }
    static void set(XPLMDataRef ref, float* in, int offset, int count) {
        XPLMSetDatavf(ref, in, offset, count);
    }
    static bool elementDiffers(float a, float b) {
        return std::fabs(a - b) > std::numeric_limits<float>::epsilon();
    }
    // Written into the last value by forceChanged(), so the next comparison differs from ordinary
    // readings.
    static constexpr float sentinel = std::numeric_limits<float>::max();
};

template <>
struct dataref_trait<std::vector<int>> {
    using Element = int;
    static constexpr XPLMDataTypeID typeBits = xplmType_IntArray;
    static constexpr const char* typeError = "declared to be a int array, but isn't.";
    static int get(XPLMDataRef ref, int* out, int offset, int max) {
        return XPLMGetDatavi(ref, out, offset, max);
    }
    static void set(XPLMDataRef ref, int* in, int offset, int count) {
        XPLMSetDatavi(ref, in, offset, count);
    }
    static bool elementDiffers(int a, int b) { return a != b; }
    static constexpr int sentinel = std::numeric_limits<int>::max();
};

template <>
struct dataref_trait<std::string> {
    using Element = char;
    static constexpr XPLMDataTypeID typeBits = xplmType_Data;
    static constexpr const char* typeError = "declared to be a byte array, but isn't.";
    static int get(XPLMDataRef ref, char* out, int offset, int max) {
        return XPLMGetDatab(ref, out, offset, max);
    }
    static void set(XPLMDataRef ref, char* in, int offset, int count) {
        XPLMSetDatab(ref, in, offset, count);
    }
    static bool elementDiffers(char a, char b) { return a != b; }
    static constexpr char sentinel = 127;
};

// Empty: a bool accessor compiles, but its reads and writes fail to compile and its type check
// always throws.
template <>
struct dataref_trait<bool> {};

namespace dataref_detail {
// Marks the value types that are read and written as whole arrays; only these get setVal, reserve,
// operator[] and forceChanged.
template <typename T>
struct is_sequence : std::false_type {};
template <>
struct is_sequence<std::string> : std::true_type {};
template <>
struct is_sequence<std::vector<int>> : std::true_type {};
template <>
struct is_sequence<std::vector<float>> : std::true_type {};
}  // namespace dataref_detail

template <typename T>
class DataRefAccess : public dataref_trait<T> {
    using Trait = dataref_trait<T>;
    static constexpr bool isSequence = dataref_detail::is_sequence<T>::value;
    static constexpr bool isBool = std::is_same<T, bool>::value;

public:
    DataRefAccess(const std::string& name, RWType mode = ReadOnly, bool share = false,
                  bool announce = false)
        : mode_(mode), name_(name) {
        try {
            // Shares first only when no dataref of that name exists yet, then looks the name up
            // and checks type and writability. A failed share skips the lookup and leaves the
            // handle null.
            if (share && XPLMFindDataRef(name.c_str()) == nullptr) shareDataRef(name, announce);
            lookUp(name);
            checkDataType();
            checkWriteabilityIsValid();
        } catch (const LookupException&) {
            // A missing or mistyped dataref leaves the owner running; reads then
            // return what the simulator answers for this handle.
        }
    }

    // Unshares only what this accessor itself shared; a destructor must not throw, so any error is
    // dropped.
    virtual ~DataRefAccess() {
        if (shared_) {
            try {
                unshareData();
            } catch (...) {
            }
        }
    }

    DataRefAccess(const DataRefAccess&) = delete;
    DataRefAccess& operator=(const DataRefAccess&) = delete;

    virtual void doNotify() {}

    void lookUp(const std::string& name) {
        handle_ = XPLMFindDataRef(name.c_str());
        // handle_ stays null before the throw; readSequence() checks for that with texts.
        if (handle_ == nullptr) throw NotFoundException(name);
    }

    void checkDataType() {
        if constexpr (isBool) {
            throw IncompatibleTypeException("No type defined.");
        } else {
            // The type mask must match exactly, so a dataref that offers more types than the trait
            // lists fails; for example, a float accessor fails on a dataref offering float and
            // double.
            if (XPLMGetDataRefTypes(handle_) != Trait::typeBits)
                throw IncompatibleTypeException(name_ + Trait::typeError);
        }
    }

    void checkWriteabilityIsValid() {
        // A read-only accessor needs no check; the writing modes need the simulator's consent.
        if (mode_ == WriteOnly || mode_ == ReadWrite) {
            if (!XPLMCanWriteDataRef(handle_)) throw NotWriteableException();
        }
    }

    // The one read the system uses: the simulator's current value. A bool
    // accessor offers no read (using one does not compile).
    operator T() const {
        static_assert(!isBool, "a bool dataref accessor has no read");
        // Arrays and texts are read whole into a new value on each conversion.
        if constexpr (isSequence) {
            return readSequence();
        } else {
            return Trait::get(handle_);
        }
    }

    // Writes through the simulator; ignored for read-only accessors.
    DataRefAccess& operator=(const T& value) {
        static_assert(!isBool, "a bool dataref accessor has no write");
        // A write to a read-only accessor is silently ignored, not thrown.
        if (mode_ == ReadOnly) return *this;
        if constexpr (std::is_same<T, std::string>::value) {
            // A zero byte is appended, so "KSFO" writes five bytes from offset 0.
            std::vector<char> bytes(value.begin(), value.end());
            bytes.push_back('\0');
            Trait::set(handle_, bytes.data(), 0, static_cast<int>(bytes.size()));
        } else if constexpr (isSequence) {
            // Copied because the simulator's call takes a non-const pointer.
            T copy = value;
            Trait::set(handle_, copy.data(), 0, static_cast<int>(copy.size()));
        } else {
            Trait::set(handle_, value);
        }
        return *this;
    }

    template <typename U = T, typename = std::enable_if_t<dataref_detail::is_sequence<U>::value>>
    void setVal(std::size_t index, typename dataref_trait<U>::Element value) {
        // The index is checked against the buffer as last read or reserved, not against the
        // simulator's size; a single element goes out at that offset.
        if (index >= buffer_.size()) throw std::out_of_range("");
        buffer_[index] = value;
        Trait::set(handle_, &buffer_[index], static_cast<int>(index), 1);
    }

    template <typename U = T, typename = std::enable_if_t<dataref_detail::is_sequence<U>::value>>
    void reserve(std::size_t n) {
        // Grows the buffer but never shrinks it, then writes its first n elements. With 3 held and
        // n = 5, the three old values and two zeros go out.
        if (buffer_.size() < n) buffer_.resize(n);
        Trait::set(handle_, buffer_.data(), 0, static_cast<int>(n));
    }

    template <typename U = T, typename = std::enable_if_t<dataref_detail::is_sequence<U>::value>>
    void reserve() {
        // Sizes both the buffer and the last value to the simulator's current count; a negative
        // count gives 0.
        const int n = Trait::get(handle_, nullptr, 0, 0);
        const std::size_t count = n > 0 ? static_cast<std::size_t>(n) : 0;
        buffer_.resize(count);
        lastValue_.resize(count);
    }

    template <typename U = T, typename = std::enable_if_t<dataref_detail::is_sequence<U>::value>>
    typename dataref_trait<U>::Element operator[](std::size_t index) const {
        // Each index reads the whole array again; at() throws past the end.
        readIntoBuffer();
        return buffer_.at(index);
    }

    bool hasChanged() const {
        if constexpr (isBool) {
            return false;
        } else if constexpr (isSequence) {
            // Arrays count as changed when the sizes differ or any element differs under the
            // trait's rule.
            const T current = readSequence();
            const T last = lastSequence();
            if (current.size() != last.size()) return true;
            for (std::size_t i = 0; i < current.size(); ++i)
                if (Trait::elementDiffers(current[i], last[i])) return true;
            return false;
        } else {
            // Scalars compare the simulator's current value with the stored last value.
            return Trait::differs(Trait::get(handle_), lastValue_);
        }
    }

    template <typename U = T, typename = std::enable_if_t<dataref_detail::is_sequence<U>::value>>
    void forceChanged() {
        const T current = readSequence();
        // A size change already counts as changed, and an empty value has nothing to mark, so both
        // cases are left alone.
        if (current.empty() || current.size() != lastSequence().size()) return;
        for (auto& element : lastValue_) element = Trait::sentinel;
    }

    void shareDataRef(const std::string& name, bool announce) {
        if constexpr (isBool) {
            throw IncompatibleTypeException("No type defined for sharing data");
        } else {
            // Registers NotifactionFunc with this accessor as refcon; the call fails when a
            // dataref of that name exists with another type.
            if (!XPLMShareData(name.c_str(), shareType(), NotifactionFunc, this))
                throw IncompatibleTypeException("Could not share data " + name +
                                                " type mismatch with already existing data.");
            shared_ = true;
            // When asked, tells the plug-in with that signature about the new name, if that
            // plug-in is loaded.
            if (announce) {
                const XPLMPluginID editor =
                    XPLMFindPluginBySignature("xplanesdk.examples.DataRefEditor");
                if (editor != XPLM_NO_PLUGIN_ID)
                    XPLMSendMessageToPlugin(editor, 0x01000000,
                                            const_cast<char*>(name.c_str()));
            }
        }
    }

    void unshareData() {
        if constexpr (isBool) {
            throw IncompatibleTypeException("No type defined for sharing data");
        } else {
            // Undoing the share needs the same name, type, callback and refcon that the share
            // used.
            XPLMUnshareData(name_.c_str(), shareType(), NotifactionFunc, this);
        }
    }

    static void NotifactionFunc(void* refcon) {
        // Routes the simulator's notification to the overridable doNotify() of the accessor that
        // shared.
        static_cast<DataRefAccess*>(refcon)->doNotify();
    }

    XPLMDataRef handle() const { return handle_; }
    const std::string& name() const { return name_; }

private:
    using Buffer = std::conditional_t<
        std::is_same<T, std::string>::value, std::vector<char>,
        std::conditional_t<dataref_detail::is_sequence<T>::value, T, std::vector<char>>>;
    using LastValue = std::conditional_t<dataref_detail::is_sequence<T>::value, Buffer, T>;

    static constexpr XPLMDataTypeID shareType() {
        // A double is shared as double alone, although its lookup requires both float and double;
        // bool has no type.
        if constexpr (std::is_same<T, double>::value)
            return xplmType_Double;
        else if constexpr (isBool)
            return xplmType_Unknown;
        else
            return Trait::typeBits;
    }

    // Asks for the size, then reads that many elements into the reused buffer.
    void readIntoBuffer() const {
        // The first call asks for the count with a null buffer and max 0; the second reads that
        // many elements.
        const int n = Trait::get(handle_, nullptr, 0, 0);
        const std::size_t count = n > 0 ? static_cast<std::size_t>(n) : 0;
        buffer_.resize(count);
        if (count > 0) Trait::get(handle_, buffer_.data(), 0, static_cast<int>(count));
    }

    // Bytes up to the first zero, or all of them: a text as the simulator's
    // byte datarefs hold it, zero-padded or not.
    static std::string textOf(const std::vector<char>& bytes) {
        // For example, the bytes R, W, zero, x give "RW"; with no zero, the whole buffer is the
        // text.
        std::size_t length = 0;
        while (length < bytes.size() && bytes[length] != '\0') ++length;
        return std::string(bytes.data(), length);
    }

    T readSequence() const {
        if constexpr (std::is_same<T, std::string>::value) {
            // A text accessor with no handle reads as empty without asking the simulator.
            if (handle_ == nullptr) return std::string();
            readIntoBuffer();
            return textOf(buffer_);
        } else {
            readIntoBuffer();
            return T(buffer_.begin(), buffer_.end());
        }
    }

    // The last value as a read gives it: the zero padding that reserve() leaves
    // in a text's last value is no part of the text.
    T lastSequence() const {
        if constexpr (std::is_same<T, std::string>::value)
            return textOf(lastValue_);
        else
            return lastValue_;
    }

    // Reused between reads and mutable, so const reads can refill it; scalar reads never touch it.
    mutable Buffer buffer_;
    XPLMDataRef handle_ = nullptr;
    RWType mode_;
    // What hasChanged() compares against: an array or byte buffer for sequences, and the value
    // itself for scalars.
    LastValue lastValue_{};
    // Set only after a successful share; the destructor unshares only when it is set.
    bool shared_ = false;
    std::string name_;
};
