// Linked into every test program: under AddressSanitizer, an allocation too large for the
// machine returns null (as the plain allocator does) instead of aborting, so tests can prove
// that such a request is refused cleanly.
#if defined(__SANITIZE_ADDRESS__)
#define NIMBREL_HAS_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NIMBREL_HAS_ASAN 1
#endif
#endif

#ifdef NIMBREL_HAS_ASAN
// Visible, so that the sanitizer's runtime finds it although the build hides what it can.
extern "C" __attribute__((visibility("default"))) const char* __asan_default_options()
{
    return "allocator_may_return_null=1";
}
#endif
