// The DuckDB peer: the count of ages and the most frequent one in ./ages.dat,
// through DuckDB's Node.js package (installed by run.sh outside the repository).
const { DuckDBInstance } = require('@duckdb/node-api');

(async () => {
  const instance = await DuckDBInstance.create(':memory:');
  const connection = await instance.connect();
  const reader = await connection.runAndReadAll(
    "SELECT count(*), mode(a) FROM read_csv('ages.dat', header=false, columns={'a':'INTEGER'}) " +
    'WHERE a BETWEEN 0 AND 130');
  const [count, mode] = reader.getRows()[0];
  console.log(`${count} ${mode}`);
})();
