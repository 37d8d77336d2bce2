// Bindings of the byte codec and the server clock.

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

#include "core/core_bindings.h"
#include "core/date_time.h"
#include "core/time_utils.h"
#include "core/xbuffer.h"
#include "platform/script/binding.h"
#include "platform/script/byte_array.h"

namespace harbor {

namespace {

using script::ByteArray;

// Read<T>(bytes, position) gives the value and the position after it; Write<T>(value, bytes,
// position) gives the position after it. Out-of-range access raises the codec's own error.
template <class T, T (*read)(XBuffer::ConstBytes, int&)>
std::tuple<T, int> readAt(const ByteArray& bytes, int position) {
  // Lua passes numbers by value, so the advanced position has to be returned for the script to
  // hand to its next call. The read is a statement of its own, which means position has already
  // moved when the result is built: if the read takes it from 4 to 8, the script gets the value
  // and 8. When the read raises, nothing is returned and the script's own position is unchanged.
  T value = read(bytes.span(), position);
  return {value, position};
}

// The codec function is a template argument, so each instantiation is a plain function without
// captured state that can be bound by its address. T must match the codec function's value type
// exactly, or the template argument is rejected at compile time.
template <class T, void (*write)(T, XBuffer::Bytes, int&)>
int writeAt(T value, ByteArray& bytes, int position) {
  // bytes is taken by reference so that the write lands in the caller's array and not in a copy.
  // The array must already have room for the value, since nothing here enlarges it.
  write(value, bytes.span(), position);
  return position;
}

void bindXBuffer(script::Domain& domain) {
  // Registers the byte array type that every XBuffer function below takes as an argument.
  script::bindByteArray(domain);
  // The array behind an initializer_list lives as long as the variable it initialises, and copying
  // the list does not copy its elements. These two may serve all the bindings in this function,
  // but the lists must not be kept after it returns.
  const std::initializer_list<const char*> readParams = {"array", "position"};
  const std::initializer_list<const char*> writeParams = {"value", "array", "position"};
  script::bindClass<XBuffer>(domain, "XBuffer")
      .staticMethod("ReadInt", &readAt<std::int32_t, &XBuffer::ReadInt>, readParams)
      .staticMethod("ReadShort", &readAt<std::int16_t, &XBuffer::ReadShort>, readParams)
      .staticMethod("ReadLong", &readAt<std::int64_t, &XBuffer::ReadLong>, readParams)
      .staticMethod("ReadFloat", &readAt<float, &XBuffer::ReadFloat>, readParams)
      .staticMethod("ReadDouble", &readAt<double, &XBuffer::ReadDouble>, readParams)
      .staticMethod("ReadByte", &readAt<std::uint8_t, &XBuffer::ReadByte>, readParams)
      .staticMethod("ReadBool", &readAt<bool, &XBuffer::ReadBool>, readParams)
      .staticMethod("ReadString", [](const ByteArray& bytes, int position) {
        // Kept apart from the tuple below because the order in which constructor arguments are
        // evaluated is unspecified; position must be read after ReadString has advanced it.
        std::string value = XBuffer::ReadString(bytes.span(), position);
        return std::tuple<std::string, int>(std::move(value), position);
      }, readParams)
      .staticMethod("WriteInt", &writeAt<std::int32_t, &XBuffer::WriteInt>, writeParams)
      .staticMethod("WriteShort", &writeAt<std::int16_t, &XBuffer::WriteShort>, writeParams)
      .staticMethod("WriteLong", &writeAt<std::int64_t, &XBuffer::WriteLong>, writeParams)
      .staticMethod("WriteFloat", &writeAt<float, &XBuffer::WriteFloat>, writeParams)
      .staticMethod("WriteDouble", &writeAt<double, &XBuffer::WriteDouble>, writeParams)
      .staticMethod("WriteByte", &writeAt<std::uint8_t, &XBuffer::WriteByte>, writeParams)
      .staticMethod("WriteBool", &writeAt<bool, &XBuffer::WriteBool>, writeParams)
      // nil is written as the empty string.
      .staticMethod("WriteString", [](std::optional<std::string_view> value, ByteArray& bytes, int position) {
        // nil and "" both reach WriteString as a zero-length text, so whoever reads the bytes back
        // cannot tell them apart.
        XBuffer::WriteString(value.value_or(std::string_view()), bytes.span(), position);
        return position;
      }, writeParams);
}

void bindClock(script::Domain& domain) {
  // Bound as a value type, so equality has to come from the stored time: without __eq Lua would
  // compare two userdata by identity, and equal times held in separate objects would differ. The
  // three metamethods cover all six operators, as Lua turns a > b into b < a, a >= b into b <= a,
  // and ~= into a negated __eq.
  script::bindValue<DateTime>(domain, "DateTime")
      .staticMethod("fromMs", &DateTime::fromMs, {"ms"})
      .staticMethod("fromDate", [](int y, int mo, int d, std::optional<int> h, std::optional<int> mi,
                                   std::optional<int> s, std::optional<int> ms) {
        // Each time part that is left out or nil counts as 0, also in the middle: 2024, 5, 1 gives
        // midnight, and a following 13 gives 13:00:00.000. Ranges are not checked here but left to
        // DateTime::fromDate.
        return DateTime::fromDate(y, mo, d, h.value_or(0), mi.value_or(0), s.value_or(0), ms.value_or(0));
      }, {"year", "month", "day", "hour", "minute", "second", "millisecond"})
      .readonlyField("ms", &DateTime::ms)
      .property("Year", &DateTime::Year)
      .property("Month", &DateTime::Month)
      .property("Day", &DateTime::Day)
      .property("Hour", &DateTime::Hour)
      .property("Minute", &DateTime::Minute)
      .property("Second", &DateTime::Second)
      .property("Millisecond", &DateTime::Millisecond)
      .property("DayOfWeek", &DateTime::DayOfWeek)
      .property("DayOfYear", &DateTime::DayOfYear)
      .method("AddMilliseconds", &DateTime::AddMilliseconds, {"delta"})
      .method("AddHours", &DateTime::AddHours, {"hours"})
      .method("ToString", &DateTime::ToString, {"format"})
      .metamethod("__eq", [](const DateTime& a, const DateTime& b) { return a == b; })
      .metamethod("__lt", [](const DateTime& a, const DateTime& b) { return a < b; })
      .metamethod("__le", [](const DateTime& a, const DateTime& b) { return a <= b; });

  using T = TimeUtils;
  // TimeToString and FormatTime4 are overloaded in C++, so the address of each needs a cast to say
  // which one is meant; both forms then share one script name and differ in their argument count.
  // Adding an overload to a function bound here without a cast makes its address ambiguous, and
  // that line stops compiling until it gets one. A function pointer also carries no default
  // arguments.
  script::bindClass<TimeUtils>(domain, "TimeUtils")
      .staticMethod("setServerTime", &T::setServerTime, {"serverTime"})
      .staticMethod("currentMilliseconds", &T::currentMilliseconds, {"utc", "clientLocal"})
      .staticMethod("currentServerDateTime", &T::currentServerDateTime)
      .staticMethod("currentServerDateTime2", &T::currentServerDateTime2)
      .staticMethod("currentServerToLocalTime", &T::currentServerToLocalTime)
      .staticMethod("epochMsToDateTime", &T::epochMsToDateTime, {"ms", "isAdd"})
      .staticMethod("TimeToString", static_cast<std::string (*)(std::int64_t)>(&T::TimeToString), {"time"})
      .staticMethod("TimeToString", static_cast<std::string (*)(std::int64_t, std::string_view)>(&T::TimeToString),
                    {"time", "str"})
      .staticMethod("TimeToStringFormat", &T::TimeToStringFormat, {"time", "str"})
      .staticMethod("SecondsToMin", &T::SecondsToMin, {"s"})
      .staticMethod("SecondsToHour", &T::SecondsToHour, {"s"})
      .staticMethod("MinToHour", &T::MinToHour, {"m"})
      .staticMethod("MinToDay", &T::MinToDay, {"m"})
      .staticMethod("HourToDay", &T::HourToDay, {"h"})
      .staticMethod("MinToMonth", &T::MinToMonth, {"m"})
      .staticMethod("CalculateDelta", &T::CalculateDelta, {"time"})
      .staticMethod("FormatTime", &T::FormatTime, {"seconds"})
      .staticMethod("FormatTime2", &T::FormatTime2, {"seconds"})
      .staticMethod("FormatTime3", &T::FormatTime3, {"seconds", "format"})
      .staticMethod("FormatTime4", static_cast<std::string (*)(int)>(&T::FormatTime4), {"seconds"})
      .staticMethod("FormatTime4", static_cast<std::string (*)(int, std::string_view)>(&T::FormatTime4),
                    {"seconds", "strDay"});
}

}  // namespace

// The one name of this source with external linkage; bindXBuffer and bindClock stay internal to
// it.
void bindCoreCodecAndClock(script::Domain& domain) {
  bindXBuffer(domain);
  bindClock(domain);
}

}  // namespace harbor
