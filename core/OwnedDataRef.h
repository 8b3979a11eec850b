// A dataref the plug-in publishes: it registers accessor callbacks under its
// path and answers every read (the simulator's, another plug-in's, our own
// snapshots') from the value it holds. The owner assigns `value` directly.
// Registration lives exactly as long as the object, whose address is the
// callbacks' reference: it can be neither copied nor moved.
#pragma once
#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "XPLMDataAccess.h"
#include "core/DataRefAccess.h"
#include "core/Guard.h"

// The simulator refused to register the dataref; what() is its name.
class DataRefNotPublishedException : public std::runtime_error {
public:
    explicit DataRefNotPublishedException(const std::string& name) : std::runtime_error(name) {}
};

namespace owned_dataref_detail {
template <typename T>
struct Type;
template <>
struct Type<int> {
    static constexpr XPLMDataTypeID code = xplmType_Int;
};
template <>
struct Type<float> {
    static constexpr XPLMDataTypeID code = xplmType_Float;
};
template <>
struct Type<double> {
    static constexpr XPLMDataTypeID code = xplmType_Double;
};
template <>
struct Type<std::vector<float>> {
    static constexpr XPLMDataTypeID code = xplmType_FloatArray;
};
template <>
struct Type<std::string> {
    static constexpr XPLMDataTypeID code = xplmType_Data;
};

// Elements [offset, offset + max) of a held sequence that exist; none for a
// negative offset or count, or an offset at or past the end.
inline int readableCount(std::size_t size, int offset, int max) {
    if (offset < 0 || max <= 0 || static_cast<std::size_t>(offset) >= size) return 0;
    return static_cast<int>(std::min(size - static_cast<std::size_t>(offset),
                                     static_cast<std::size_t>(max)));
}
}  // namespace owned_dataref_detail

template <typename T>
class OwnedDataRef {
    static_assert(std::is_same<T, int>::value || std::is_same<T, float>::value ||
                      std::is_same<T, double>::value || std::is_same<T, std::string>::value ||
                      std::is_same<T, std::vector<float>>::value,
                  "published datarefs are int, float, double, text or float arrays");
    static constexpr XPLMDataTypeID typeCode = owned_dataref_detail::Type<T>::code;

public:
    // Called after another plug-in wrote the dataref, with the new value.
    using WriteCallback = void (*)(const T&);

    // Registers at once: read only for ReadOnly, write only for WriteOnly, both
    // for ReadWrite. `reserved` keeps the constructor's form; publishers pass false.
    explicit OwnedDataRef(std::string name, RWType mode = ReadOnly, bool reserved = false,
                          WriteCallback onWrite = nullptr)
        : name_(std::move(name)), onWrite_(onWrite) {
        static_cast<void>(reserved);
        switch (mode) {
            case WriteOnly:
                registerWrite();
                break;
            case ReadWrite:
                registerReadWrite();
                break;
            default:
                registerRead();
                break;
        }
    }

    ~OwnedDataRef() {
        if (handle_ != nullptr) XPLMUnregisterDataAccessor(handle_);
        handle_ = nullptr;
    }

    OwnedDataRef(const OwnedDataRef&) = delete;
    OwnedDataRef& operator=(const OwnedDataRef&) = delete;

    void registerRead() { publish(0, true, false); }
    void registerWrite() { publish(1, false, true); }
    void registerReadWrite() { publish(1, true, true); }

    const std::string& name() const { return name_; }
    XPLMDataRef handle() const { return handle_; }

    // What every read answers with; 0 or empty until the owner assigns it.
    T value{};

    // ---- Callbacks the simulator calls, refcon = the object --------------
    static T readFunc(void* refcon) { return static_cast<OwnedDataRef*>(refcon)->value; }

    static void writeFunc(void* refcon, T newValue) {
        auto* self = static_cast<OwnedDataRef*>(refcon);
        self->value = newValue;
        self->notifyWrite();
    }

    // No destination: the text's length (no terminating zero counted).
    // Otherwise the bytes from `offset` on, at most `maxLength`, without a
    // terminating zero; the number copied.
    static int readFuncStr(void* refcon, void* destination, int offset, int maxLength) {
        const std::string& text = static_cast<OwnedDataRef*>(refcon)->value;
        if (destination == nullptr) return static_cast<int>(text.size());
        const int count = owned_dataref_detail::readableCount(text.size(), offset, maxLength);
        if (count > 0) std::memcpy(destination, text.data() + offset, static_cast<std::size_t>(count));
        return count;
    }

    static int readFuncVF(void* refcon, float* destination, int offset, int count) {
        const std::vector<float>& values = static_cast<OwnedDataRef*>(refcon)->value;
        if (destination == nullptr) return static_cast<int>(values.size());
        const int n = owned_dataref_detail::readableCount(values.size(), offset, count);
        if (n > 0) std::copy_n(values.begin() + offset, n, destination);
        return n;
    }

    // The written bytes up to the first zero, at most `length`, become the text
    // from `offset` on (the whole text for offset 0).
    static void writeFuncStr(void* refcon, void* values, int offset, int length) {
        auto* self = static_cast<OwnedDataRef*>(refcon);
        if (values == nullptr || offset < 0 || length < 0) return;
        gw::guarded("OwnedDataRef::writeFuncStr", [&] {
            const char* bytes = static_cast<const char*>(values);
            const std::size_t n = strnlen(bytes, static_cast<std::size_t>(length));
            self->value.resize(static_cast<std::size_t>(offset), '\0');
            self->value.append(bytes, n);
            self->notifyWrite();
        });
    }

    // The written elements become the vector from `offset` on (the whole
    // vector for offset 0).
    static void writeFuncVF(void* refcon, float* values, int offset, int count) {
        auto* self = static_cast<OwnedDataRef*>(refcon);
        if (values == nullptr || offset < 0 || count < 0) return;
        gw::guarded("OwnedDataRef::writeFuncVF", [&] {
            self->value.resize(static_cast<std::size_t>(offset), 0.0f);
            self->value.insert(self->value.end(), values, values + count);
            self->notifyWrite();
        });
    }

private:
    void notifyWrite() {
        if (onWrite_ != nullptr) gw::guarded(name_.c_str(), [&] { onWrite_(value); });
    }

    void publish(int writable, bool read, bool write) {
        XPLMGetDatai_f ri = nullptr;
        XPLMSetDatai_f wi = nullptr;
        XPLMGetDataf_f rf = nullptr;
        XPLMSetDataf_f wf = nullptr;
        XPLMGetDatad_f rd = nullptr;
        XPLMSetDatad_f wd = nullptr;
        XPLMGetDatavf_f rvf = nullptr;
        XPLMSetDatavf_f wvf = nullptr;
        XPLMGetDatab_f rb = nullptr;
        XPLMSetDatab_f wb = nullptr;
        if constexpr (std::is_same<T, int>::value) {
            if (read) ri = &readFunc;
            if (write) wi = &writeFunc;
        } else if constexpr (std::is_same<T, float>::value) {
            if (read) rf = &readFunc;
            if (write) wf = &writeFunc;
        } else if constexpr (std::is_same<T, double>::value) {
            if (read) rd = &readFunc;
            if (write) wd = &writeFunc;
        } else if constexpr (std::is_same<T, std::vector<float>>::value) {
            if (read) rvf = &readFuncVF;
            if (write) wvf = &writeFuncVF;
        } else {
            if (read) rb = &readFuncStr;
            if (write) wb = &writeFuncStr;
        }
        handle_ = XPLMRegisterDataAccessor(name_.c_str(), typeCode, writable, ri, wi, rf, wf, rd, wd,
                                           nullptr, nullptr, rvf, wvf, rb, wb,
                                           read ? this : nullptr, write ? this : nullptr);
        if (handle_ == nullptr) throw DataRefNotPublishedException(name_);
    }

    std::string name_;
    XPLMDataRef handle_ = nullptr;
    WriteCallback onWrite_;
};
