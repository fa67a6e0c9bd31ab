/* Binds libav's entry points on first call: opens the libraries once and puts each real function
 * in its slot. Any thread; two threads binding one function at once store the same address. */

#include <dlfcn.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>

extern void* castravo_ff_slots[];
extern const char* const castravo_ff_libraries[];
extern const size_t castravo_ff_library_count;
extern const size_t castravo_ff_count;
extern const char* const castravo_ff_names[];
extern const unsigned char castravo_ff_owners[];

void* castravo_ff_bind(size_t index);

static void* handles[16];
static pthread_once_t opened = PTHREAD_ONCE_INIT;

static void openLibraries(void)
{
    for (size_t i = 0; i < castravo_ff_library_count && i < sizeof handles / sizeof handles[0]; ++i) {
        handles[i] = dlopen(castravo_ff_libraries[i], RTLD_NOW | RTLD_LOCAL);
        if (!handles[i]) {
            fprintf(stderr, "cannot load %s: %s\n", castravo_ff_libraries[i], dlerror());
            abort();
        }
    }
}

void* castravo_ff_bind(size_t index)
{
    pthread_once(&opened, openLibraries);
    if (index >= castravo_ff_count) {
        abort();
    }
    void* function = dlsym(handles[castravo_ff_owners[index]], castravo_ff_names[index]);
    if (!function) {
        fprintf(stderr, "cannot find %s in %s\n", castravo_ff_names[index],
                castravo_ff_libraries[castravo_ff_owners[index]]);
        abort();
    }
    __atomic_store_n(&castravo_ff_slots[index], function, __ATOMIC_RELEASE);
    return function;
}
