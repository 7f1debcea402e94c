# The page's side of the bridge, written from the command table by
# tools/bridgegen: `--target bridge_contract` writes the checked-in
# ui/src/bridge/contract.gen.ts, and the test bridge_contract_drift fails
# while that copy is not what the table gives.
add_executable(bridgegen tools/bridgegen/bridgegen.cpp)
target_link_libraries(bridgegen PRIVATE cw_bridge)
set_target_properties(bridgegen PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
if(NOT CLACKWAVE_TESTS)
  set_target_properties(bridgegen PROPERTIES EXCLUDE_FROM_ALL ON)
endif()
set(CLACKWAVE_CONTRACT ${CMAKE_SOURCE_DIR}/ui/src/bridge/contract.gen.ts)
add_custom_target(bridge_contract
  COMMAND bridgegen ${CLACKWAVE_CONTRACT}
  DEPENDS bridgegen
  COMMENT "Writing ui/src/bridge/contract.gen.ts from the command table"
  VERBATIM)
