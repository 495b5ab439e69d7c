# The address of the product's page on the maker's web site. Every place that names it (the first
# line of a written LaTeX file, the MCP server's description and instructions) reads the one value,
# compiled into a single unit of the formats module.
set(CALVERA_PRODUCT_PAGE "https://www.norvel.example/calvera" CACHE STRING "The address of the product's page")
