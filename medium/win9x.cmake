# Makes the text files of the demo medium for Windows 95 and 98 from those of the Windows NT
# medium, so that the two never drift apart: the same controller (the R3 PCI, a Plug and Play
# card), the same payload and texts, with what the Windows 95 family wants instead: the system
# and driver model in setup.ini (vxd), the driver in the system directory instead of the drivers
# directory, no load service (a service of Windows NT), readme.doc instead of readme.wri, and in
# the answer file the controller that the hardware installation of Windows set up instead of a
# new one.
#   cmake -DSOURCE_DIR=<medium/> -DOUTPUT_DIR=<medium folder> -P win9x.cmake
# Every edit must find its text exactly once: a change of the sources that an edit no longer
# fits stops the build here instead of making a medium that only looks right.
foreach(var SOURCE_DIR OUTPUT_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "win9x.cmake: ${var} is not set")
  endif()
endforeach()

# edit(<text variable> <file name for the message> <old> <new>): replaces the one occurrence.
function(edit text_var file old new)
  set(text "${${text_var}}")
  string(FIND "${text}" "${old}" first)
  string(FIND "${text}" "${old}" last REVERSE)
  if(first EQUAL -1)
    message(FATAL_ERROR "win9x.cmake: ${file} no longer holds '${old}'")
  endif()
  if(NOT first EQUAL last)
    message(FATAL_ERROR "win9x.cmake: ${file} holds '${old}' more than once")
  endif()
  string(REPLACE "${old}" "${new}" text "${text}")
  set(${text_var} "${text}" PARENT_SCOPE)
endfunction()

file(MAKE_DIRECTORY "${OUTPUT_DIR}")

# setup.ini
file(READ "${SOURCE_DIR}/setup.ini" ini)
edit(ini setup.ini "R3 PCI\n; for Windows NT. The setup reads this file from its own directory."
     "R3 PCI\n; for Windows 95 and 98 (made by the build from the Windows NT medium's setup.ini).\n; The setup reads this file from its own directory.")
edit(ini setup.ini "OS=winnt" "OS=win95")
edit(ini setup.ini "Driver=sys" "Driver=vxd")
edit(ini setup.ini "Sections=Drv," "Sections=WinSys,")
edit(ini setup.ini "[Drv]\nr3cbase.sys=r3cbase.sys,1,0,0,0,0,0,"
     "[WinSys]\nr3cbase.vxd=r3cbase.vxd,1,0,0,0,0,0,")
edit(ini setup.ini "zevlsvc.exe=zevlsvc.exe,1,0,0,0,0,0,\n" "")
edit(ini setup.ini "readme.wri=readme.wri," "readme.doc=readme.doc,")
file(WRITE "${OUTPUT_DIR}/setup.ini" "${ini}")

# The INF file: the file list of the uninstall list names the files of this medium.
file(READ "${SOURCE_DIR}/r3pciset.inf" inf)
edit(inf r3pciset.inf "[ZEV.Files]\nr3cbase.sys\n" "[ZEV.Files]\nr3cbase.vxd\n")
edit(inf r3pciset.inf "zevlsvc.exe\n" "")
edit(inf r3pciset.inf "readme.wri\n" "readme.doc\n")
file(WRITE "${OUTPUT_DIR}/r3pciset.inf" "${inf}")

# The readme, under the name the program group of this family links to.
file(READ "${SOURCE_DIR}/payload/readme.wri" readme)
edit(readme readme.wri "- r3cbase.sys   driver of the controller (drivers directory)"
     "- r3cbase.vxd   driver of the controller (system directory)")
edit(readme readme.wri "- zevlsvc.exe   load service ZEVLoad (system directory)\n" "")
# file(READ) gives the lines without their carriage returns; the readme keeps its CR LF.
string(REPLACE "\n" "\r\n" readme "${readme}")
file(WRITE "${OUTPUT_DIR}/readme.doc" "${readme}")

# The driver: a text stand-in, as the medium's other files (a virtual device driver of Windows
# 95 is nothing this machine could load).
file(WRITE "${OUTPUT_DIR}/r3cbase.vxd"
     "ZEV ISDN-Controller R3: virtual device driver for Windows 95 and 98 (stand-in of the demo medium)\r\n")

# The answer file of the unattended installation.
file(READ "${SOURCE_DIR}/unattended.ini" answers)
edit(answers unattended.ini "; The controller page: a new controller.\n[Page 117]\nName=Controller\nController=459"
     "; The controller page: controller 1, which the hardware installation of Windows set up.\n[Page 117]\nName=Controller\nController=455")
file(WRITE "${OUTPUT_DIR}/unattended.ini" "${answers}")
