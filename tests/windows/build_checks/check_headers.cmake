# Vintrell.scr is a 32-bit PE for the GUI subsystem and carries its icon, manifest and string 1.
execute_process(COMMAND ${OBJDUMP} -p ${BINARY} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "objdump failed on ${BINARY}")
endif()
foreach(expected "file format pei-i386" "Subsystem[ \t]+00000002")
  if(NOT dump MATCHES "${expected}")
    message(FATAL_ERROR "${BINARY}: expected '${expected}' in its headers")
  endif()
endforeach()
# Resource types at the top of the .rsrc tree (objdump indents them by three spaces):
# 3 icon, 6 string table, 0xe group icon, 0x10 version, 0x18 manifest.
foreach(type 03 06 0e 10 18)
  if(NOT dump MATCHES "\n[0-9a-f]+   Entry: ID: 0x0000${type},")
    message(FATAL_ERROR "${BINARY}: no resource of type 0x${type}")
  endif()
endforeach()
