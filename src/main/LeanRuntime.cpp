// Pieces of the C++ runtime that Setup.exe replaces with smaller ones of the same effect.
//
// The verbose terminate handler would print the type of an unhandled exception to a standard
// error stream that no one sees in a windowed program, and it brings the symbol demangler
// (about 45 KB) into the program.
//
// The library's containers and strings report misuse (an index past the end, a size beyond
// the maximum) through the functions below. The library's own versions build a
// std::logic_error or std::runtime_error, which hold their message in the old string type and
// so bring a second copy of the whole string class (about 50 KB). Nothing in the setup catches
// those errors: thrown, they end the program through std::terminate without unwinding, so
// ending it here is the same outcome. The errors that carry no message keep their real types,
// since the setup does catch std::bad_alloc. These are all the functions of the library's
// file that holds them; should a new one be used, the link fails with two definitions of the
// others, and the new one belongs here.
#include <bits/functexcept.h>

#include <cstdlib>
#include <exception>
#include <new>
#include <typeinfo>

namespace __gnu_cxx {
void __verbose_terminate_handler() {
  std::abort();
}
}  // namespace __gnu_cxx

namespace std {

void __throw_bad_exception() {
  throw bad_exception();
}
void __throw_bad_alloc() {
  throw bad_alloc();
}
void __throw_bad_array_new_length() {
  throw bad_array_new_length();
}
void __throw_bad_cast() {
  throw bad_cast();
}
void __throw_bad_typeid() {
  throw bad_typeid();
}

void __throw_logic_error(const char*) {
  std::abort();
}
void __throw_domain_error(const char*) {
  std::abort();
}
void __throw_invalid_argument(const char*) {
  std::abort();
}
void __throw_length_error(const char*) {
  std::abort();
}
void __throw_out_of_range(const char*) {
  std::abort();
}
void __throw_out_of_range_fmt(const char*, ...) {
  std::abort();
}
void __throw_runtime_error(const char*) {
  std::abort();
}
void __throw_range_error(const char*) {
  std::abort();
}
void __throw_overflow_error(const char*) {
  std::abort();
}
void __throw_underflow_error(const char*) {
  std::abort();
}

}  // namespace std
