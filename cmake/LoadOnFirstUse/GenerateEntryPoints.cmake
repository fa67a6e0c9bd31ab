cmake_minimum_required(VERSION 3.25)

# Writes the entry points for the functions some shared libraries export: EntryPoints.S (one entry
# and one slot per function) and EntryPointNames.c (names, owning library, library sonames).
# In: NM, OBJDUMP, LIBRARIES (full paths, in opening order), PREFIX (of the generated symbols),
# OUTPUT (a folder).

file(MAKE_DIRECTORY "${OUTPUT}")
set(sonames "")
set(names "")
set(owners "")
set(seen ";")
set(index 0)
set(library_index 0)
foreach(library ${LIBRARIES})
    execute_process(COMMAND "${OBJDUMP}" -p "${library}" OUTPUT_VARIABLE header RESULT_VARIABLE failed)
    if(failed OR NOT header MATCHES "SONAME +([^\n ]+)")
        message(FATAL_ERROR "No soname in ${library}")
    endif()
    # Opened by full path: a bare name would go through the search path of whoever opens it.
    get_filename_component(folder "${library}" DIRECTORY)
    list(APPEND sonames "${folder}/${CMAKE_MATCH_1}")
    execute_process(COMMAND "${NM}" -D --defined-only --format=posix "${library}"
                    OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "Cannot list the symbols of ${library}")
    endif()
    string(REPLACE "\n" ";" lines "${symbols}")
    foreach(line ${lines})
        # "name T address size", the name perhaps with "@@VERSION".
        if(line MATCHES "^([A-Za-z_][A-Za-z0-9_]*)(@@?[A-Za-z0-9_.]+)? T ")
            set(name "${CMAKE_MATCH_1}")
            if(NOT seen MATCHES ";${name};")
                string(APPEND seen "${name};")
                list(APPEND names "${name}")
                list(APPEND owners "${library_index}")
                math(EXPR index "${index} + 1")
            endif()
        endif()
    endforeach()
    math(EXPR library_index "${library_index} + 1")
endforeach()

set(asm "# Generated: functions bound on first call.\n\t.section .note.GNU-stack,\"\",@progbits\n\t.text\n")
set(slots "\t.data\n\t.balign 8\n\t.globl ${PREFIX}_slots\n\t.hidden ${PREFIX}_slots\n${PREFIX}_slots:\n")
set(i 0)
foreach(name ${names})
    math(EXPR offset "${i} * 8")
    string(APPEND asm "\t.globl ${name}\n\t.hidden ${name}\n\t.type ${name}, @function\n${name}:\n"
                      "\tjmp *${PREFIX}_slots+${offset}(%rip)\n\t.size ${name}, .-${name}\n"
                      "${PREFIX}_bind_${i}:\n\tpushq $${i}\n\tjmp ${PREFIX}_bind_entry\n")
    string(APPEND slots "\t.quad ${PREFIX}_bind_${i}\n")
    math(EXPR i "${i} + 1")
endforeach()
# The common binder entry: keeps every argument register, asks the C binder for the function
# and goes on to it as if called directly (the caller's stack arguments are untouched).
string(APPEND asm "\t.type ${PREFIX}_bind_entry, @function\n${PREFIX}_bind_entry:\n")
string(APPEND asm [=[
	pushq %rdi
	pushq %rsi
	pushq %rdx
	pushq %rcx
	pushq %r8
	pushq %r9
	pushq %rax
	subq $136, %rsp
	movdqu %xmm0, 0(%rsp)
	movdqu %xmm1, 16(%rsp)
	movdqu %xmm2, 32(%rsp)
	movdqu %xmm3, 48(%rsp)
	movdqu %xmm4, 64(%rsp)
	movdqu %xmm5, 80(%rsp)
	movdqu %xmm6, 96(%rsp)
	movdqu %xmm7, 112(%rsp)
	movq 192(%rsp), %rdi
	call @PREFIX@_bind
	movq %rax, %r11
	movdqu 0(%rsp), %xmm0
	movdqu 16(%rsp), %xmm1
	movdqu 32(%rsp), %xmm2
	movdqu 48(%rsp), %xmm3
	movdqu 64(%rsp), %xmm4
	movdqu 80(%rsp), %xmm5
	movdqu 96(%rsp), %xmm6
	movdqu 112(%rsp), %xmm7
	addq $136, %rsp
	popq %rax
	popq %r9
	popq %r8
	popq %rcx
	popq %rdx
	popq %rsi
	popq %rdi
	addq $8, %rsp
	jmp *%r11
]=])
string(REPLACE "@PREFIX@" "${PREFIX}" asm "${asm}")
string(APPEND asm "\t.size ${PREFIX}_bind_entry, .-${PREFIX}_bind_entry\n")
file(WRITE "${OUTPUT}/EntryPoints.S.new" "${asm}${slots}")
file(COPY_FILE "${OUTPUT}/EntryPoints.S.new" "${OUTPUT}/EntryPoints.S" ONLY_IF_DIFFERENT)

set(c "/* Generated: the names of the functions and the library of each. */\n#include <stddef.h>\n")
string(APPEND c "__attribute__((visibility(\"hidden\"))) const char* const ${PREFIX}_libraries[] = {")
foreach(soname ${sonames})
    string(APPEND c "\"${soname}\", ")
endforeach()
list(LENGTH sonames library_count)
list(LENGTH names count)
string(APPEND c "};\n__attribute__((visibility(\"hidden\"))) const size_t ${PREFIX}_library_count = ${library_count};\n")
string(APPEND c "__attribute__((visibility(\"hidden\"))) const size_t ${PREFIX}_count = ${count};\n")
string(APPEND c "__attribute__((visibility(\"hidden\"))) const char* const ${PREFIX}_names[] = {\n")
foreach(name ${names})
    string(APPEND c "    \"${name}\",\n")
endforeach()
string(APPEND c "};\n__attribute__((visibility(\"hidden\"))) const unsigned char ${PREFIX}_owners[] = {")
foreach(owner ${owners})
    string(APPEND c "${owner},")
endforeach()
string(APPEND c "};\n")
file(WRITE "${OUTPUT}/EntryPointNames.c.new" "${c}")
file(COPY_FILE "${OUTPUT}/EntryPointNames.c.new" "${OUTPUT}/EntryPointNames.c" ONLY_IF_DIFFERENT)
