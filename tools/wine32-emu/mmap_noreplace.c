/* Preloaded into every 32-bit Linux process of the emulated Wine (i386, built without a C library).
   Wine reserves its address space with mmap(MAP_FIXED_NOREPLACE) and splits a range in halves when
   the kernel answers EEXIST. The user-mode emulator does not answer EEXIST: it maps the range
   elsewhere instead, and Wine, taking that for a hint that was not followed, splits the whole 4 GiB
   down to 64 KiB pieces, which takes minutes per process. Here a mapping that did not land where
   it was asked to is undone and refused with EEXIST, as the kernel does. */
typedef unsigned int u32;

enum { kSysOldMmap = 90, kSysMunmap = 91, kMapFixedNoReplace = 0x100000, kEexist = 17, kEoverflow = 75 };

extern int *__errno_location(void);

static long SysCall1(long number, long a)
{
    long result;
    __asm__ volatile("int $0x80" : "=a"(result) : "0"(number), "b"(a) : "memory");
    return result;
}

static long SysCall2(long number, long a, long b)
{
    long result;
    __asm__ volatile("int $0x80" : "=a"(result) : "0"(number), "b"(a), "c"(b) : "memory");
    return result;
}

static void *MapNoReplace(void *addr, u32 length, int prot, int flags, int fd, u32 offset)
{
    /* The old mmap call takes its six arguments in one block, the offset in bytes. */
    u32 block[6] = { (u32)addr, length, (u32)prot, (u32)flags, (u32)fd, offset };
    long result = SysCall1(kSysOldMmap, (long)block);
    if ((unsigned long)result > 0xfffff000ul) {
        *__errno_location() = (int)-result;
        return (void *)-1;
    }
    if ((flags & kMapFixedNoReplace) && (void *)result != addr) {
        SysCall2(kSysMunmap, result, (long)length);
        *__errno_location() = kEexist;
        return (void *)-1;
    }
    return (void *)result;
}

void *mmap(void *addr, u32 length, int prot, int flags, int fd, long offset)
{
    return MapNoReplace(addr, length, prot, flags, fd, (u32)offset);
}

void *mmap64(void *addr, u32 length, int prot, int flags, int fd, long long offset)
{
    /* The old mmap call carries 32 bits of offset; Wine maps programs and fonts, never that far in. */
    if (offset < 0 || offset > 0xffffffffll) {
        *__errno_location() = kEoverflow;
        return (void *)-1;
    }
    return MapNoReplace(addr, length, prot, flags, fd, (u32)offset);
}
