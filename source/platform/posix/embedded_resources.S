// The executable's resources: the ZIP archive with id 129, taken in byte for byte.
    .section .rodata.demo_resource_129, "a"
    .balign 16
    .global demo_resource_129_begin
    .type demo_resource_129_begin, @object
demo_resource_129_begin:
    .incbin DEMO_ARCHIVE_PATH
    .global demo_resource_129_end
    .type demo_resource_129_end, @object
demo_resource_129_end:
    .byte 0

    .section .note.GNU-stack, "", @progbits
