# Makes the text files of one medium of the matrix (scripts/matrix.sh) from those of the demo
# medium, so that the media of the six kinds of controller never drift apart from it: the same
# payload, texts and copy lists, with what the kind and the system family want instead.
#   cmake -DSOURCE_DIR=<medium/> -DKIND=<kind> -DFAMILY=nt|win9x -DOUTPUT_DIR=<medium folder>
#         -DDRIVER=<the built kernel driver r3cbase.sys> -P kinds.cmake
# The kinds:
#   r3pci     R3 PCI, an active PCI card (the demo medium's own controller)
#   r3isa     R3 (key name R3at), an active ISA card with the protocol list of the United States,
#             whose protocols NI1 and 5ESS ask for the SPIDs
#   r3pcmcia  R3 PCMCIA, an active PC Card
#   r3usb     R3 USB, an active USB controller with a driver of its own (r3usb)
#   korvopci  KORVO!Card PCI, a passive PCI card
#   gsm       the GSM data link on a serial port (key name GSMserial), passive
# An active kind loads firmware (r3.t4 and its protocol variants); a passive kind has three
# variants of its driver instead (for DSS1, for the protocols of the United States, for 1TR6),
# which the copy list marks by their names and the setup installs by the protocol chosen; each
# variant says which it is, so that a file's checksum tells the variant installed. On Windows NT
# the drivers are the built kernel driver (the variants with their mark behind it); on Windows 95
# and 98 text stand-ins (a virtual device driver is nothing this machine could load).
# Besides the medium's own files the folder gets matrix.ini: what the matrix knows of the card
# (for the hardware installation of Windows 95 and 98 and the checker); the setup never reads it.
# Every edit must find its text exactly once (as win9x.cmake): a change of the demo medium that
# an edit no longer fits stops the build here instead of making a medium that only looks right.
cmake_minimum_required(VERSION 3.17)  # IN_LIST, ZIP_LISTS
foreach(var SOURCE_DIR KIND FAMILY OUTPUT_DIR DRIVER)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "kinds.cmake: ${var} is not set")
  endif()
endforeach()

# ---- The kinds: key name, type id, INF file, display name, test program, driver base name,
# whether active, bus, hardware id of the card, protocol list (AddInfo0), the enumerator of the
# Windows 95 family below Enum, and of the first and the second card of the kind in a machine
# their instance below the enumerator and the I/O address and interrupt they have there.
set(kinds r3pci r3isa r3pcmcia r3usb korvopci gsm)
if(NOT KIND IN_LIST kinds)
  message(FATAL_ERROR "kinds.cmake: no kind '${KIND}' (${kinds})")
endif()
function(kind name key type inf display test base active bus hwid addinfo enumerator instance io irq instance2 io2 irq2)
  if(NOT KIND STREQUAL name)
    return()
  endif()
  foreach(field KEY TYPE INF DISPLAY TESTPROG BASE ACTIVE BUS HWID ADDINFO ENUMERATOR INSTANCE IO IRQ INSTANCE2 IO2 IRQ2)
    string(TOLOWER ${field} argument)
    if(field STREQUAL "TESTPROG")
      set(argument test)
    endif()
    set(${field} "${${argument}}" PARENT_SCOPE)
  endforeach()
endfunction()
kind(r3pci    R3pci     36 r3pciset.inf "R3 PCI"          r3test.exe   r3cbase  1 pci    "PCI\\ZEV_R3PCI"       0 "PCI"
     "ZEV_R3PCI\\BUS_00&DEV_0A&FUNC_00" 0xE800 11 "ZEV_R3PCI\\BUS_00&DEV_0B&FUNC_00" 0xEC00 10)
kind(r3isa    R3at      32 r3setup.inf  "R3"              r3test.exe   r3cbase  1 isa    "*ZEV0032"             2 "Root\\ZEVISDN"
     "0000" 0x250 10 "0001" 0x300 11)
kind(r3pcmcia R3pcmcia  35 rpcmset.inf  "R3 PCMCIA"       rpcmtest.exe r3cbase  1 pccard "PCMCIA\\ZEV-R3_PCMCIA" 0 "PCMCIA"
     "ZEV-R3_PCMCIA\\0" 0x250 10 "ZEV-R3_PCMCIA\\1" 0x300 11)
kind(r3usb    R3usb     38 r3usbset.inf "R3 USB"          r3test.exe   r3usb    1 usb    "USB\\VID_0ACE&PID_0038" 0 "USB"
     "VID_0ACE&PID_0038\\0000000001" 0 0 "VID_0ACE&PID_0038\\0000000002" 0 0)
kind(korvopci KORVOpci  27 kpciset.inf  "KORVO!Card PCI"  kpcitest.exe kpcibase 0 pci    "PCI\\ZEV_KORVOPCI"    0 "PCI"
     "ZEV_KORVOPCI\\BUS_00&DEV_0A&FUNC_00" 0xE800 11 "ZEV_KORVOPCI\\BUS_00&DEV_0B&FUNC_00" 0xEC00 10)
kind(gsm      GSMserial 90 sioset.inf   "Nordel DataLink" test.exe     ndlgsm   0 serial "*ZEV0090"             0 "Root\\ZEVISDN"
     "0000" 0 0 "0001" 0 0)

if(FAMILY STREQUAL "nt")
  set(family_text "Windows NT")
  set(driver_ext sys)
  set(driver_dir "drivers directory")
elseif(FAMILY STREQUAL "win9x")
  set(family_text "Windows 95 and 98")
  set(driver_ext vxd)
  set(driver_dir "system directory")
else()
  message(FATAL_ERROR "kinds.cmake: FAMILY is nt or win9x, not '${FAMILY}'")
endif()

# edit(<text variable> <file name for the message> <old> <new>): replaces the one occurrence.
function(edit text_var file old new)
  set(text "${${text_var}}")
  string(FIND "${text}" "${old}" first)
  string(FIND "${text}" "${old}" last REVERSE)
  if(first EQUAL -1)
    message(FATAL_ERROR "kinds.cmake: ${file} no longer holds '${old}'")
  endif()
  if(NOT first EQUAL last)
    message(FATAL_ERROR "kinds.cmake: ${file} holds '${old}' more than once")
  endif()
  string(REPLACE "${old}" "${new}" text "${text}")
  set(${text_var} "${text}" PARENT_SCOPE)
endfunction()

file(MAKE_DIRECTORY "${OUTPUT_DIR}")
set(readme readme.wri)
if(FAMILY STREQUAL "win9x")
  set(readme readme.doc)
endif()
# The driver variants of a passive kind, by protocol: DSS1 (and every protocol but these two
# groups) takes the base name with the driver extension, the United States' protocols .usa, 1TR6
# .tr6: the names of the firmware files of a passive type.
set(variants "${BASE}.${driver_ext}" "${BASE}.usa" "${BASE}.tr6")
set(variant_protocols "DSS1" "NI1 and 5ESS" "1TR6")

# ---- setup.ini
file(READ "${SOURCE_DIR}/setup.ini" ini)
if(ACTIVE)
  set(kind_text "active")
else()
  set(kind_text "passive")
endif()
edit(ini setup.ini "; setup.ini of the ZEV ISDN demo medium: active PCI controller R3 PCI\n; for Windows NT."
     "; setup.ini of a medium of the matrix: ${kind_text} controller ${DISPLAY} (${KIND})\n; for ${family_text}, made by the build from the demo medium's setup.ini.")
edit(ini setup.ini "CardType=R3pci" "CardType=${KEY}")
edit(ini setup.ini "AddInfo0=0" "AddInfo0=${ADDINFO}")
edit(ini setup.ini "r3pciset.inf=r3pciset.inf," "${INF}=${INF},")
if(NOT TESTPROG STREQUAL "r3test.exe")
  edit(ini setup.ini "r3test.ex_=r3test.exe,1,1,1,0,0,0," "${TESTPROG}=${TESTPROG},1,0,0,0,0,0,")
endif()
if(ACTIVE)
  if(FAMILY STREQUAL "nt")
    edit(ini setup.ini "[Drv]\nr3cbase.sys=r3cbase.sys," "[Drv]\n${BASE}.sys=${BASE}.sys,")
  else()
    edit(ini setup.ini "Sections=Drv," "Sections=WinSys,")
    edit(ini setup.ini "[Drv]\nr3cbase.sys=r3cbase.sys," "[WinSys]\n${BASE}.vxd=${BASE}.vxd,")
    edit(ini setup.ini "zevlsvc.exe=zevlsvc.exe,1,0,0,0,0,0,\n" "")
  endif()
else()
  # No driver of its own in the drivers directory (the variant chosen is put there), no load
  # service and no loader: a passive controller loads nothing.
  edit(ini setup.ini "Sections=Drv," "Sections=")
  edit(ini setup.ini "[Drv]\nr3cbase.sys=r3cbase.sys,1,0,0,0,0,0,\n\n" "")
  edit(ini setup.ini "zevlsvc.exe=zevlsvc.exe,1,0,0,0,0,0,\n" "")
  edit(ini setup.ini "zevload.exe=zevload.exe,1,0,0,0,0,1,\n" "")
  set(lines "")
  foreach(variant ${variants})
    string(APPEND lines "${variant}=${variant},1,0,0,1,0,1,\n")
  endforeach()
  edit(ini setup.ini "r3.t4=r3.t4,1,0,0,1,0,1,\nr3usa.t4=r3usa.t4,1,0,0,1,0,1,\nr3tr6.t4=r3tr6.t4,1,0,0,1,0,1,\n" "${lines}")
endif()
if(FAMILY STREQUAL "win9x")
  edit(ini setup.ini "OS=winnt" "OS=win95")
  edit(ini setup.ini "Driver=sys" "Driver=vxd")
  edit(ini setup.ini "readme.wri=readme.wri," "readme.doc=readme.doc,")
endif()
file(WRITE "${OUTPUT_DIR}/setup.ini" "${ini}")

# ---- The INF file: the kind's key name in its section names, its hardware id and driver, and
# in [ZEV.Files] the files of this medium.
file(READ "${SOURCE_DIR}/r3pciset.inf" inf)
edit(inf r3pciset.inf "; r3pciset.inf - ZEV ISDN-Controller R3 PCI"
     "; ${INF} - ZEV ISDN-Controller ${DISPLAY} (a medium of the matrix, made from the demo medium's r3pciset.inf)")
edit(inf r3pciset.inf "PCI\\ZEV_R3PCI" "${HWID}")
edit(inf r3pciset.inf "R3pci.DeviceDesc=\"ZEV ISDN-Controller R3 PCI\"" "R3pci.DeviceDesc=\"ZEV ISDN-Controller ${DISPLAY}\"")
string(REPLACE "R3pci." "${KEY}." inf "${inf}")
edit(inf r3pciset.inf "DeviceDriver,,r3cbase.vxd" "DeviceDriver,,${BASE}.vxd")
edit(inf r3pciset.inf "[${KEY}.WdmFiles]\nr3cbase.sys" "[${KEY}.WdmFiles]\n${BASE}.sys")
if(ACTIVE)
  edit(inf r3pciset.inf "[ZEV.Files]\nr3cbase.sys\n" "[ZEV.Files]\n${BASE}.${driver_ext}\n")
  if(FAMILY STREQUAL "win9x")
    edit(inf r3pciset.inf "zevlsvc.exe\n" "")
  endif()
else()
  edit(inf r3pciset.inf "File,,r3.t4" "File,,${BASE}.${driver_ext}")
  edit(inf r3pciset.inf "[ZEV.Files]\nr3cbase.sys\n" "[ZEV.Files]\n")
  edit(inf r3pciset.inf "zevlsvc.exe\n" "")
  edit(inf r3pciset.inf "zevload.exe\n" "")
  string(REPLACE ";" "\n" lines "${variants}")
  edit(inf r3pciset.inf "r3.t4\nr3usa.t4\nr3tr6.t4\n" "${lines}\n")
endif()
edit(inf r3pciset.inf "r3test.exe\n" "${TESTPROG}\n")
edit(inf r3pciset.inf "readme.wri\n" "${readme}\n")
file(WRITE "${OUTPUT_DIR}/${INF}" "${inf}")

# ---- The readme, under the name the program group of the family links to.
file(READ "${SOURCE_DIR}/payload/readme.wri" text)
edit(text readme.wri "ZEV ISDN-Controller R3 PCI\n" "ZEV ISDN-Controller ${DISPLAY}\n")
edit(text readme.wri "This is the readme of the demo installation medium."
     "This is the readme of a medium of the matrix, made from the demo medium.")
if(ACTIVE)
  edit(text readme.wri "- r3cbase.sys   driver of the controller (drivers directory)"
       "- ${BASE}.${driver_ext}   driver of the controller (${driver_dir})")
else()
  edit(text readme.wri "- r3cbase.sys   driver of the controller (drivers directory)"
       "- ${BASE}.${driver_ext}, ${BASE}.usa, ${BASE}.tr6   driver variants: the one of the protocol goes to the system")
  edit(text readme.wri "- r3.t4, r3usa.t4, r3tr6.t4   firmware of the controller\n" "")
  edit(text readme.wri "- zevload.exe   loader: starts and stops the controller\n" "")
endif()
if(FAMILY STREQUAL "win9x" OR NOT ACTIVE)
  edit(text readme.wri "- zevlsvc.exe   load service ZEVLoad (system directory)\n" "")
endif()
edit(text readme.wri "- r3test.exe    test program" "- ${TESTPROG}    test program")
# file(READ) gives the lines without their carriage returns; the readme keeps its CR LF.
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${OUTPUT_DIR}/${readme}" "${text}")

# ---- The drivers and the test program.
if(FAMILY STREQUAL "nt")
  if(ACTIVE)
    configure_file("${DRIVER}" "${OUTPUT_DIR}/${BASE}.sys" COPYONLY)
  else()
    foreach(variant protocols IN ZIP_LISTS variants variant_protocols)
      file(WRITE "${OUTPUT_DIR}/mark.tmp" "ZEV matrix medium ${KIND}: driver variant ${variant} for ${protocols}\r\n")
      execute_process(COMMAND ${CMAKE_COMMAND} -E cat "${DRIVER}" "${OUTPUT_DIR}/mark.tmp"
                      OUTPUT_FILE "${OUTPUT_DIR}/${variant}" RESULT_VARIABLE failed)
      if(failed)
        message(FATAL_ERROR "kinds.cmake: ${variant} not made")
      endif()
    endforeach()
    file(REMOVE "${OUTPUT_DIR}/mark.tmp")
  endif()
else()
  if(ACTIVE)
    file(WRITE "${OUTPUT_DIR}/${BASE}.vxd"
         "ZEV ISDN-Controller ${DISPLAY}: virtual device driver for Windows 95 and 98 (stand-in of a medium of the matrix)\r\n")
  else()
    foreach(variant protocols IN ZIP_LISTS variants variant_protocols)
      file(WRITE "${OUTPUT_DIR}/${variant}"
           "ZEV ISDN-Controller ${DISPLAY}: virtual device driver for Windows 95 and 98, variant ${variant} for ${protocols} (stand-in of a medium of the matrix)\r\n")
    endforeach()
  endif()
endif()
if(NOT TESTPROG STREQUAL "r3test.exe")
  file(WRITE "${OUTPUT_DIR}/${TESTPROG}"
       "ZEV ISDN medium of the matrix: stand-in for ${TESTPROG}\r\nRole: test program of the ${DISPLAY}.\r\nThis file only stands in for the real one.\r\n")
endif()

# ---- What the matrix knows of the card.
file(WRITE "${OUTPUT_DIR}/matrix.ini"
"; The card of this medium of the matrix (made by medium/kinds.cmake; the setup never reads it).
[Card]
Kind=${KIND}
Family=${FAMILY}
KeyName=${KEY}
Type=${TYPE}
Display=${DISPLAY}
Inf=${INF}
TestProgram=${TESTPROG}
DriverBase=${BASE}
Active=${ACTIVE}
Bus=${BUS}
HardwareId=${HWID}
Enumerator=${ENUMERATOR}
; the first and the second card of the kind in a machine
Instance1=${INSTANCE}
IoBase1=${IO}
Irq1=${IRQ}
Instance2=${INSTANCE2}
IoBase2=${IO2}
Irq2=${IRQ2}
ProtocolList=${ADDINFO}
Readme=${readme}
")
